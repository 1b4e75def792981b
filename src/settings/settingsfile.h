#pragma once
/// The settings file "corvana.ini": the user's workplace (window placement, output options, the file list's
/// layout, analysis depth, default codec, output format, language, last folder, progress window options).
///
/// Everything is read from and written to plain records; the windows copy their state into the records
/// before a save and apply them after a load. Keys the program does not write (and any key a user adds)
/// stay in the file.

#include "core/appparams.h"
#include "encoder/encodersettings.h"
#include "filelist/gridlayout.h"

#include <QSize>
#include <QString>
#include <functional>

namespace crvn {

/// The main window's placement.
struct TWindowPlacement
{
    bool Maximized = false;
    int Left = 256;
    int Top = 115;
    int Width = 934;
    int Height = 712;
    bool operator==(const TWindowPlacement&) const = default;
};

inline constexpr int MainMinWidth = 650;
inline constexpr int MainMinHeight = 400;
inline constexpr int ProgressMinWidth = 600;
inline constexpr int ProgressMinHeight = 300;

/// Item counts of the output option lists (cbOutputExists, cbAfterConversion).
inline constexpr int OutputExistsCount = 3;
inline constexpr int AfterConversionCount = 3;

/// What the main window holds that the settings file keeps, besides AppParams, the default codec, the output
/// format and the job options of the encoder settings.
struct TMainSettings
{
    TWindowPlacement Window;
    TGridLayout Grid;
    bool ConversionSettingsExpanded = true; ///< the flip panel fpConversionSettings
    QString OpenDialogDir;                  ///< initial folder of the add-files dialog (key LastDir)
    QString OpenDialogFileName;             ///< its current file name; its folder is LastDir's default
    /// True when LastDir named an existing folder: every file and folder dialog should start in OpenDialogDir.
    bool LastDirApplies = false;
    bool EscExit = false; ///< read only: the Esc key closes the program
    bool operator==(const TMainSettings&) const = default;
};

/// The progress window's options.
struct TProgressSettings
{
    bool chHideEncoderOutput = false;
    int Left = 0; ///< written only: the window always opens centred over the main window
    int Top = 0;  ///< written only
    int Width = 760;
    int Height = 520;
    bool chCloseAfterConversion = true;
    bool operator==(const TProgressSettings&) const = default;
};

/// The records one load or save works on. Pointers that are null are left out (no progress window yet).
struct TSettingsBinding
{
    TAppParams* App = &AppParams;                     ///< IniName, LanguageIni, tool paths, options
    int* DefaultVideoCodec = &DefaultVideoCodecIndex; ///< 0 Xvid, 2 H.264
    TMainSettings* Main = nullptr;
    EncoderSettings* Encoder = nullptr; ///< the output format (pcVideoFormat) and the job options
    TProgressSettings* Progress = nullptr;
    QSize Screen{1920, 1080}; ///< the screen the main window is placed on; corrects stored positions
    /// Resets the string tables to English and loads App->LanguageIni over them (empty: English only).
    std::function<void(const TAppParams&)> ApplyLanguage = ApplyLanguageFromSettings;

    /// The program's own language switch: AppStrings takes the file App.LanguageIni in App.LangDir.
    static void ApplyLanguageFromSettings(const TAppParams& app);
};

/// Probes the settings file: FirstRun is false only when the file holds a MAIN Left that reads as 0.
/// Sets the global FirstRun and returns it.
bool CheckIniFile(const QString& iniName);

/// Reads section MAIN of App->IniName into the binding (Main and Encoder must be set), each missing key keeping
/// the current value unless it has a fixed default. Does nothing when the file is missing.
void LoadSettingsFromIni(TSettingsBinding& b);

/// The progress window's own read: section PROGRESS into b.Progress and App->ScrollProgressToBottom.
void LoadProgressSettings(TSettingsBinding& b);

/// Writes section MAIN (when Main and Encoder are set) and, when b.Progress is set, section PROGRESS to App->IniName.
/// Never throws: a failed save returns false and leaves the old file as it was.
bool SaveSettingsToIni(const TSettingsBinding& b);

} // namespace crvn
