#pragma once
/// The collapsible "Conversion settings" panel of the main window: profile bar, AVI and MPG pages, audio,
/// advanced settings and filters. Bound to EncoderSettings through one table.

#include "encoder/encodersettings.h"
#include "settings/controlstate.h"

#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <array>
#include <functional>

class QComboBox;
class QScrollArea;
class QToolButton;

namespace crvn {

class TOwnerDrawCombo;
class TFormTextView;
class TFFmpegHelp;

class TPanelSettings : public QWidget
{
    Q_OBJECT
public:
    explicit TPanelSettings(QWidget* parent = nullptr);
    ~TPanelSettings() override;

    /// Record -> controls (the encoder settings; the job options live in the main window's output panel).
    void WriteToControls(const EncoderSettings& es);
    /// Controls -> record (the fields the panel owns; others are left as they are).
    void ReadFromControls(EncoderSettings& es) const;
    /// Applies one pass of the control-state rules to the panel's controls.
    void ApplyControlStates(const TControlStates& states);
    /// DisableAll / EnableAll: locks the panel during a conversion.
    void SetLocked(bool locked);
    /// Copies the current texts of the string tables into the panel. The main window's SetLang calls it.
    void SetLang();

    /// The expanded state that the settings file keeps.
    bool IsCollapsed() const;
    void SetCollapsed(bool collapsed);

    /// Checks the typed values the command-line builder would refuse; shows the message (through Ask) and
    /// returns false for the first one. Called before a conversion starts.
    bool ValidateForConversion();

    /// UpdateCbAudioTrackNo: the audio-track list of the file selected in the list (AudioTrackItems). The
    /// selection is kept while it stays inside the list.
    void SetAudioTrackItems(const QStringList& items);

    /// Fills the resolution and video-tag lists again from EncoderLists (after InitResolutionList and
    /// InitFourccList have read the data folder); selections and typed tags stay.
    void ReloadDataLists();

    /// The object names of the controls the binding table walks, in table order.
    static QStringList BoundControlNames();

    /// How web pages and files are opened (QDesktopServices by default; tests record instead). False: nothing
    /// on this desktop opens it.
    using TUrlOpener = std::function<bool(const QUrl&)>;
    static void SetUrlOpener(TUrlOpener opener);

    static constexpr int ExpandedHeight = 302;
    static constexpr int HeaderHeight = 22;

public slots:
    /// actLoadSelectedProfile: loads what the profile combo box shows (failures swallowed).
    void LoadSelectedProfile();
    /// actLoadProfile: any profile file through the open dialog, started in the profiles folder.
    void LoadProfileDialog();
    /// actSaveProfile: the save dialog in the profiles folder; a file saved there is listed and selected.
    void SaveProfileDialog();
    /// actSetDefaultEncoderSettings: the encoder defaults, entry 1 of the profile list selected.
    void SetDefaultEncoderSettings();
    /// GetProfiles: lists the profiles folder again and selects entry 0 (loading nothing).
    void GetProfiles();

    /// The three "Info" buttons.
    void ShowAudioBitratesInfo();
    void ShowFourccInfo();
    void ShowFFmpegHelp();

signals:
    /// A control changed that the control-state rules look at: the main window runs InitControls.
    void SettingsChanged();
    void CollapsedChanged(bool collapsed);

private:
    void BuildUi();
    QWidget* BuildVideoPanel();
    QWidget* BuildAudioPanel();
    QWidget* BuildAdvancedPanel();
    void ConnectHandlers();
    void OnChange();
    void FillProfileCombo(const QStringList& entries);
    void UpdateValueLabels();
    void ShowText(const QString& title, const QString& text);
    void ShowError(const std::exception& e);

    bool m_updating = false;
    bool m_locked = false;
    bool m_collapsed = false;
    QString m_autoText; ///< the Auto text the editable boxes were filled with
    QToolButton* m_header = nullptr;
    QScrollArea* m_body = nullptr;
    TOwnerDrawCombo* m_cbProfileNew = nullptr;
    TOwnerDrawCombo* m_cbResolution = nullptr;
    std::array<QWidget*, RuledControlCount> m_ruled{};
    TFormTextView* m_textView = nullptr;
    TFFmpegHelp* m_ffHelp = nullptr;
};

} // namespace crvn
