#pragma once
/// Start-up and shut-down of the program without its windows: the context, the tools, the texts, the settings
/// file, the encoder settings of the last session and the profiles. The desktop program and the command-line
/// program share these steps; the windows only apply the records they fill.

#include "encoder/encodersettings.h"
#include "settings/settingsfile.h"

#include <QLocale>
#include <QSize>
#include <QStringList>

namespace crvn {

/// The context every program needs first: AppParams filled, FFmpeg and the MediaInfo library located, the
/// string tables in English, the shortcut name set. A tool path given (the command line's) is located first,
/// so that no search runs for a tool that exists there.
void InitProgramContext(const QString& ffmpeg = {}, const QString& mediaInfoDll = {});

/// What the start-up hands to the main window.
struct TStartup
{
    EncoderSettings Encoder; ///< defaults, then the last-session profile, then the settings file's options
    TMainSettings Main;      ///< placement, file list layout, dialogs' folder (the window's state on entry)
    QSize Screen{1920, 1080};
    QLocale::Language UserLanguage = QLocale::system().language();
    QStringList ProfileEntries; ///< the profile combo box's entries
    bool LastProfileLoaded = false;
};

/// The main window's start-up after InitProgramContext, in its fixed order: settings-file probe, language,
/// encoder lists, encoder defaults and job options, profiles folder, last-session profile, settings file,
/// profile list. Nothing here reports to the user: a missing or unreadable file leaves the defaults.
void RunStartup(TStartup& st);

/// The close: the settings file, then the last-session profile. Failures are swallowed; returns false when
/// either could not be written.
bool RunShutdown(const TSettingsBinding& settings, const EncoderSettings& es);

/// Of the program's command-line arguments, those naming an existing file, folder or ".lst" file, as
/// absolute paths, in their order.
QStringList StartupPaths(const QStringList& args);

} // namespace crvn
