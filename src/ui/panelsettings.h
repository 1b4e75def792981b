#pragma once
/// The collapsible "Conversion settings" panel of the main window: profile bar, AVI and MPG pages, audio,
/// advanced settings and filters. Bound to EncoderSettings through one table.

#include "encoder/encodersettings.h"
#include "settings/controlstate.h"

#include <QWidget>

namespace crvn {

class TPanelSettings : public QWidget
{
    Q_OBJECT
public:
    explicit TPanelSettings(QWidget* parent = nullptr);

    /// Record -> controls.
    void WriteToControls(const EncoderSettings& es);
    /// Controls -> record (the fields the panel owns; others are left as they are).
    void ReadFromControls(EncoderSettings& es) const;
    /// Applies one pass of the control-state rules to the panel's controls.
    void ApplyControlStates(const TControlStates& states);
    /// DisableAll / EnableAll: locks the panel during a conversion.
    void SetLocked(bool locked);
    /// Copies the current texts of the string tables into the panel.
    void SetLang();

    /// The flip panel fpConversionSettings: expanded or collapsed (kept in the settings file).
    bool IsExpanded() const;
    void SetExpanded(bool expanded);
    /// The profile combo box's entries (GetProfiles); entry 0 is selected and nothing is loaded.
    void SetProfileEntries(const QStringList& entries);
    /// The audio-track list of the selected file (cbAudioTrackNo), with the item to choose.
    void SetAudioTracks(const QStringList& items, int index);

    /// The profile commands of the main window's command table.
    void LoadSelectedProfile();
    void LoadProfileDialog();
    void SaveProfileDialog();
    void SetDefaultEncoderSettings();

signals:
    /// A control changed that the control-state rules look at: the main window runs InitControls.
    void SettingsChanged();
};

} // namespace crvn
