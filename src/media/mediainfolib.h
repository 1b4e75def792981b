#pragma once
/// Media analysis with the MediaInfo library, loaded at run time from a path.

#include "media/videofileinfo.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace crvn {

/// The library's stream kinds.
enum MediaInfoStreamKind : int {
    miGeneral = 0,
    miVideo = 1,
    miAudio = 2,
    miText = 3,
    miOther = 4,
    miImage = 5,
    miMenu = 6,
};

/// One text value of the opened file by stream kind, stream number (0-based per kind) and parameter name;
/// an absent value is the empty string.
using MediaInfoGetter = std::function<QString(int kind, int streamNo, const char* param)>;

/// Loads the library at `path` (once per path; a loaded library is never unloaded) and binds its exports.
/// False when the file cannot be loaded or lacks one of the exports the analysis calls.
bool LoadMediaInfoLibrary(const QString& path);

/// The library's answer to an option set on a fresh handle (e.g. "Info_Version" gives "MediaInfoLib - v23.04");
/// empty when the library at `path` cannot be loaded.
QString MediaInfoOption(const QString& path, const QString& option, const QString& value = {});

/// Fills `vfi` from the library at `dllPath`. Fields the library gives nothing for keep their value; the record
/// is left unchanged when the library or the media file is unusable. Reports nothing to the user.
void ReadMediaInfo(const QString& fileName, const QString& dllPath, TVideoFileInfo& vfi);

struct MediaInfoApi;

/// ReadMediaInfo in two steps: the library reads the file when this is made (the slow part, which may run on
/// another thread while the record is being filled otherwise), Fill completes a record as ReadMediaInfo would.
class TMediaInfoFile
{
public:
    TMediaInfoFile(const QString& fileName, const QString& dllPath);
    ~TMediaInfoFile();
    TMediaInfoFile(const TMediaInfoFile&) = delete;
    TMediaInfoFile& operator=(const TMediaInfoFile&) = delete;
    void Fill(TVideoFileInfo& vfi) const;

private:
    const MediaInfoApi* m_api = nullptr;
    void* m_handle = nullptr; ///< an opened file's handle, or null
};

/// The part of ReadMediaInfo that turns the library's values into the record: stream counts, General, Video
/// and Audio. Takes its values from any source, so the rules can be checked without a media file.
void FillFromMediaInfo(const MediaInfoGetter& get, TVideoFileInfo& vfi);

/// The size of a media file as both analyses see it: 0 when it is missing or not a regular file.
std::int64_t MediaFileSize(const QString& fileName);

} // namespace crvn
