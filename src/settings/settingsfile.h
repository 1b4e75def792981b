#pragma once
/// The settings file "corvana.ini": the user's workplace (window placement, output options, the file list's
/// layout, analysis depth, default codec, output format, language, last folder, progress window options).
///
/// Everything is read from and written to plain records; the windows copy their state into the records
/// before a save and apply them after a load. Keys the program does not write (and any key a user adds)
/// stay in the file.

#include "core/appparams.h"
#include "settings/gridlayout.h"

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

/// What happens to an existing output file (item indexes of cbOutputExists).
enum TOutputExists : int { oeRename = 0, oeOverwrite = 1, oeSkip = 2, OutputExistsCount };
/// What happens after a batch (item indexes of cbAfterConversion).
enum TAfterConversion : int { acDoNothing = 0, acCloseApplication = 1, acCloseWindows = 2, AfterConversionCount };

/// The output options panel of the main window.
struct TOutputOptions
{
    int cbOutputExists = oeRename;
    int cbAfterConversion = acDoNothing;
    bool rbOutDirIsInDir = true; ///< rbOutDir is always the opposite
    QString edOutDir;            ///< the user's desktop folder until the settings file says otherwise
    bool chKeepDates = false;
    bool operator==(const TOutputOptions&) const = default;
};

/// What the main window holds that the settings file keeps (besides AppParams and the default codec).
struct TMainSettings
{
    TWindowPlacement Window;
    TOutputOptions Output;
    TGridLayout Grid;
    bool ConversionSettingsExpanded = true; ///< the flip panel fpConversionSettings
    bool MpgPageActive = false;             ///< output format: the MPEG page tsMpg instead of the AVI page tsAvi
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
    TAppParams* App = &AppParams;                   ///< IniName, LanguageIni, tool paths, options
    int* DefaultVideoCodec = &DefaultVideoCodecIndex; ///< 0 Xvid, 2 H.264
    TMainSettings* Main = nullptr;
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

/// Reads section MAIN of App->IniName into the binding, each missing key keeping the current value unless it
/// has a fixed default. Does nothing when the file is missing.
void LoadSettingsFromIni(TSettingsBinding& b);

/// The progress window's own read: section PROGRESS into b.Progress and App->ScrollProgressToBottom.
void LoadProgressSettings(TSettingsBinding& b);

/// Writes section MAIN and, when b.Progress is set, section PROGRESS to App->IniName. Never throws: a failed
/// save returns false and leaves the old file as it was.
bool SaveSettingsToIni(const TSettingsBinding& b);

} // namespace crvn
