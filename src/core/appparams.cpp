#include "core/appparams.h"

#include "core/appfolders.h"
#include "core/sharedtool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <dlfcn.h>
#include <link.h>

namespace crvn {

TAppParams AppParams;
int DefaultVideoCodecIndex = 0;
QString ShortcutFileName = QStringLiteral("Corvana.desktop");
bool FirstRun = false;

namespace {
QString g_appDirOverride;
}

QString NormalizeDir(const QString& dir)
{
    QString d = dir;
    // Only a "." component goes: "corvana-1.5." and ".." are real folder names.
    if (d.endsWith(QLatin1String("/.")))
        d.chop(1);
    if (d.endsWith(QLatin1Char('/')))
        d.chop(1);
    return d;
}

QString AppDir()
{
    if (!g_appDirOverride.isEmpty())
        return g_appDirOverride;
    QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (exe.isEmpty() && QCoreApplication::instance())
        exe = QCoreApplication::applicationFilePath();
    return NormalizeDir(QFileInfo(exe).absolutePath());
}

void SetAppDirOverride(const QString& dir)
{
    g_appDirOverride = dir.isEmpty() ? QString() : NormalizeDir(dir);
}

void InitAppParams(TAppParams& ap)
{
    ap = TAppParams{};
    const QString appDir = AppDir();
    const TAppFolders folders = AppFoldersOf(appDir);
    ap.DeleteIncomplete = false;
    ap.OverwritePrompt = true;
    ap.LanguageIni.clear();
    ap.ToolsDir = folders.Shipped + QStringLiteral("/tools");
    ap.ffmpeg = ap.ToolsDir + QLatin1String(FFmpegRelPath);
    ap.MediaInfoDll = ap.ToolsDir + QLatin1String(MediaInfoRelPath);
    ap.LangDir = folders.Shipped + QStringLiteral("/lang");
    ap.DataDir = folders.Shipped + QStringLiteral("/data");
    ap.DirListFile = folders.Config + QStringLiteral("/directories.txt");
    ap.LastDir = appDir;
    ap.IniName = folders.Config + QStringLiteral("/corvana.ini");
    ap.LnkShortName.clear();
    ap.FourccTagsFile = ap.DataDir + QStringLiteral("/fourcc_video_tags.txt");
    // Written by the program: beside the shipped data only while the user's files live there too.
    ap.AudioBitratesTxt =
        (folders.Config == folders.Shipped ? ap.DataDir : folders.Config) + QStringLiteral("/audio_bitrates.txt");
    ap.ResolutionTxt = ap.DataDir + QStringLiteral("/resolutions.txt");
    ap.ProfilesDir = folders.Config + QStringLiteral("/profiles");
    ap.LastProfileFile = ap.ProfilesDir + QStringLiteral("/__Last.ini");
    ap.LogDir.clear();
    ap.ColorProgressDark = 0x683F2D;
    ap.ColorProgressLight = 0xFF0000;
    ap.ColorOK = 0xE06C1F;
    ap.ColorError = 0x1D35E2;
    ap.DragAcceptDirectories = true;
    ap.OpenFileAfterIconClick = true;
    ap.FileAnalysis = faFull;
    ap.MonospaceFont = TFontParams{};
    ap.ScrollProgressToBottom = true;
    ap.KeepFileDates = false;
    ap.ShippedProfilesDir = folders.Shipped + QStringLiteral("/profiles");
}

namespace {

bool IsFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    QFileInfo fi(path);
    return fi.exists() && !fi.isDir();
}

/// The common steps: current value, tools folder, shared search; empty when none exists.
QString LocateTool(const QString& current, const QString& toolsDir, const char* relPath, const char* toolName,
                   const char* version)
{
    if (!current.isEmpty()) {
        const QString full = QFileInfo(current).absoluteFilePath();
        if (IsFile(full))
            return full;
    }
    const QString inTools = toolsDir + QLatin1String(relPath);
    if (IsFile(inTools))
        return inTools;
    // An installed program's parent is the system's prefix (/usr), not a folder of sibling programs: searching
    // it three levels deep would cost every start a good part of a second and find nothing of ours.
    const QString appDir = AppDir();
    if (AppFoldersOf(appDir).Shipped != appDir)
        return {};
    const QString shared = FindSharedTool(appDir, QLatin1String(toolName), QStringLiteral("64"),
                                          QLatin1String(version));
    if (IsFile(shared))
        return shared;
    return {};
}

} // namespace

QString FindSystemLibrary(const QString& soname)
{
    // The loader itself resolves the name (LD_LIBRARY_PATH, its cache from /etc/ld.so.conf, the default
    // folders), so the library found is the one any program of this system would get. It stays loaded, the
    // way its user loads it: a second loading by its path costs nothing, a load, unload and load again would
    // cost every start some 10 ms.
    void* lib = dlopen(QFile::encodeName(soname).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return {};
    QString path;
    link_map* map = nullptr;
    if (dlinfo(lib, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && map->l_name[0] == '/')
        path = QFile::decodeName(map->l_name);
    if (!IsFile(path)) {
        dlclose(lib);
        return {};
    }
    return path;
}

QString LocateFFmpeg(TAppParams& ap)
{
    QString found = LocateTool(ap.ffmpeg, ap.ToolsDir, FFmpegRelPath, "ffmpeg", FFmpegSharedVersion);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    ap.ffmpeg = found;
    return found;
}

QString LocateMediaInfoDll(TAppParams& ap)
{
    QString found =
        LocateTool(ap.MediaInfoDll, ap.ToolsDir, MediaInfoRelPath, "MediaInfo", MediaInfoSharedVersion);
    if (found.isEmpty())
        found = FindSystemLibrary(QStringLiteral("libmediainfo.so.0"));
    ap.MediaInfoDll = found;
    return found;
}

} // namespace crvn
