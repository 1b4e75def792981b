#pragma once
/// The application context: folders, tool paths, colours and global options.

#include "core/types.h"

#include <QString>

namespace crvn {

struct TAppParams
{
    bool DeleteIncomplete = false;
    bool OverwritePrompt = false;
    QString LanguageIni;
    QString ffmpeg;
    QString MediaInfoDll;
    QString ToolsDir;
    QString LangDir;
    QString DataDir;
    QString DirListFile;
    QString LastDir;
    QString IniName;
    QString LnkShortName;
    QString FourccTagsFile;
    QString AudioBitratesTxt;
    QString ResolutionTxt;
    QString ProfilesDir;
    QString LastProfileFile;
    QString LogDir;
    TColor ColorProgressDark = 0;
    TColor ColorProgressLight = 0;
    TColor ColorOK = 0;
    TColor ColorError = 0;
    bool DragAcceptDirectories = false;
    bool OpenFileAfterIconClick = false;
    TFileAnalysis FileAnalysis = faNone;
    TFontParams MonospaceFont;
    bool ScrollProgressToBottom = false;
    bool KeepFileDates = false;
    /// The shipped profiles; differs from ProfilesDir when the user's files live apart from the program.
    QString ShippedProfilesDir;
};

/// The one program-wide context.
extern TAppParams AppParams;
/// The AVI video codec that the encoder defaults select: 0 Xvid, 2 H.264.
extern int DefaultVideoCodecIndex;
/// Name of the desktop shortcut file.
extern QString ShortcutFileName;
/// Set by the settings-file probe; tells the language choice whether this is a first start.
extern bool FirstRun;

/// Removes a final "/." component and then one trailing separator ("corvana-1.5." keeps its dot).
QString NormalizeDir(const QString& dir);

/// The folder of the running executable, normalised; never ends in a separator.
QString AppDir();
/// Tests and tools may pretend the program lives elsewhere; an empty value restores the real folder.
void SetAppDirOverride(const QString& dir);

/// Clears the record and fills it with the start values.
void InitAppParams(TAppParams& ap);

/// Relative tool locations below ToolsDir.
inline constexpr const char* FFmpegRelPath = "/FFmpeg64/ffmpeg";
inline constexpr const char* MediaInfoRelPath = "/MediaInfo64/libmediainfo.so.0";
/// Versions the shared tools search looks for.
inline constexpr const char* FFmpegSharedVersion = "N-90708-g8daca7697b";
inline constexpr const char* MediaInfoSharedVersion = "18.05.0.0";

/// Resolves FFmpeg's path (current value, tools folder, shared search, PATH), stores and returns it.
QString LocateFFmpeg(TAppParams& ap);
/// Resolves the MediaInfo library's path (current value, tools folder, shared search, system library).
QString LocateMediaInfoDll(TAppParams& ap);
/// The full path of the library the dynamic loader gives for a soname ("libmediainfo.so.0"), which it leaves
/// loaded for its user; empty when it finds none.
QString FindSystemLibrary(const QString& soname);

} // namespace crvn
