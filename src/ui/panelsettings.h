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

signals:
    /// A control changed that the control-state rules look at: the main window runs InitControls.
    void SettingsChanged();
};

} // namespace crvn
