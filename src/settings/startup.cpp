/*
 * Runs the steps shared by the desktop and command-line programs. InitProgramContext fills the
 * global AppParams and string tables. RunStartup then fills a TStartup record from defaults, the
 * last-session profile and the settings file, in that order, and RunShutdown writes the file and
 * the profile back. StartupPaths filters command-line arguments.
 */
#include "settings/startup.h"

#include "core/appparams.h"
#include "lang/appstrings.h"
#include "lang/langswitch.h"
#include "settings/profilelist.h"
#include "settings/profiles.h"

#include <QDir>
#include <QFileInfo>

namespace crvn {

void InitProgramContext(const QString& ffmpeg, const QString& mediaInfoDll)
{
    ShortcutFileName = QStringLiteral("Corvana.desktop");
    // Defaults come first so that the tool paths passed in replace them before the locate calls
    // run.
    InitAppParams(AppParams);
    if (!ffmpeg.isEmpty())
        AppParams.ffmpeg = ffmpeg;
    if (!mediaInfoDll.isEmpty())
        AppParams.MediaInfoDll = mediaInfoDll;
    LocateFFmpeg(AppParams);
    LocateMediaInfoDll(AppParams);
    AppParams.ScrollProgressToBottom = true;
    AppStrings.SetEN();
}

void RunStartup(TStartup& st)
{
    CheckIniFile(AppParams.IniName);
    InitLang(st.UserLanguage);

    InitResolutionList();
    InitFourccList();
    SetDefaultJobOptions(st.Encoder);
    SetDefaultParams(st.Encoder);

    // A missing profiles folder is created now; a failure only matters when a profile is saved later.
    QDir().mkpath(AppParams.ProfilesDir);
    try {
        // Loaded after the defaults and before the settings file, so the file's job options win
        // over the profile's.
        st.LastProfileLoaded = LoadProfile(AppParams.LastProfileFile, st.Encoder);
    } catch (const std::exception&) {
        st.LastProfileLoaded = false; // an unreadable last session leaves the defaults
    }

    // App keeps its default &AppParams; Progress stays null, so section PROGRESS is not read here.
    TSettingsBinding b;
    b.Main = &st.Main;
    b.Encoder = &st.Encoder;
    b.Screen = st.Screen;
    LoadSettingsFromIni(b);

    st.ProfileEntries = GetProfiles();
}

bool RunShutdown(const TSettingsBinding& settings, const EncoderSettings& es)
{
    bool ok = SaveSettingsToIni(settings);
    // SaveLastSessionProfile is called before ok is tested, so the profile is still saved when the
    // settings save failed.
    ok = SaveLastSessionProfile(es) && ok;
    return ok;
}

QStringList StartupPaths(const QStringList& args)
{
    QStringList paths;
    for (const QString& a : args) {
        if (a.isEmpty())
            continue;
        const QFileInfo fi(a);
        if (fi.exists())
            paths << QDir::cleanPath(fi.absoluteFilePath());
    }
    return paths;
}

} // namespace crvn
