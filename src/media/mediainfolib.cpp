/*
 * Loads the MediaInfo library with dlopen, binds its C entry points once per path, and turns its
 * answers into the analysis record. LibraryFor keeps each bound library in a mutex-guarded map for
 * the life of the process. TMediaInfoFile opens a file on a fresh handle when it is made and
 * releases it through HandleGuard when destroyed. Fill reads the full text, then feeds named
 * values through a getter into FillFromMediaInfo, which counts streams and fills the general,
 * video and audio fields. Most numeric fields there change only when the library's text parses.
 */
#include "media/mediainfolib.h"

#include "core/textutil.h"
#include "media/valuetext.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#include <limits>
#include <map>
#include <mutex>
#include <string>

namespace crvn {

// A loaded library's wide-character C interface (wchar_t is UTF-32 here, as QString::toStdWString gives).
struct MediaInfoApi
{
    // Filled by LibraryFor. Every pointer but Delete must be bound before the struct is stored.
    void* (*New)() = nullptr;
    void (*Delete)(void*) = nullptr; // optional: frees the handle after Close
    std::size_t (*Open)(void*, const wchar_t*) = nullptr;
    void (*Close)(void*) = nullptr;
    const wchar_t* (*Inform)(void*, std::size_t) = nullptr;
    const wchar_t* (*Get)(void*, int, std::size_t, const wchar_t*, int, int) = nullptr;
    const wchar_t* (*Option)(void*, const wchar_t*, const wchar_t*) = nullptr;
};

namespace {

// Passed to Get as its last two arguments on every lookup.
constexpr int kInfoText = 1;
constexpr int kSearchByName = 0;

// Stores dlsym's result in fn even when it is null, and reports whether the export was found.
template <class F> bool Bind(void* lib, const char* name, F& fn)
{
    fn = reinterpret_cast<F>(dlsym(lib, name));
    return fn != nullptr;
}

std::mutex g_libMutex;
std::map<QString, MediaInfoApi> g_libs; // one binding per library path, kept until the process ends

// A failed load or incomplete binding returns null without being cached, so a later call retries
// that path. Stored entries are never erased and std::map nodes don't move, so the returned
// pointer stays valid for the rest of the process.
const MediaInfoApi* LibraryFor(const QString& path)
{
    std::lock_guard lock(g_libMutex);
    if (const auto it = g_libs.find(path); it != g_libs.end())
        return &it->second;
    // RTLD_NOW resolves all symbols at load time, so unresolved dependencies fail here rather than
    // in a later call. RTLD_LOCAL keeps the library's symbols out of other lookups.
    void* lib = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return nullptr;
    MediaInfoApi api;
    // Delete's result is ignored, so a library without that export is still accepted.
    Bind(lib, "MediaInfo_Delete", api.Delete);
    // The && chain stops at the first missing export, leaving the later pointers null. The library
    // is then closed and nothing is stored.
    const bool complete = Bind(lib, "MediaInfo_New", api.New) && Bind(lib, "MediaInfo_Open", api.Open) &&
                          Bind(lib, "MediaInfo_Close", api.Close) && Bind(lib, "MediaInfo_Inform", api.Inform) &&
                          Bind(lib, "MediaInfo_Get", api.Get) && Bind(lib, "MediaInfo_Option", api.Option);
    if (!complete) {
        dlclose(lib);
        return nullptr;
    }
    // A setting of the whole library: made once here, not by each (maybe concurrent) reading.
    api.Option(nullptr, L"Complete", L"0");
    return &g_libs.emplace(path, api).first->second;
}

// Closes and frees a handle on every way out.
struct HandleGuard
{
    const MediaInfoApi* api;
    void* handle;
    // The guard owns the handle only for its own scope. Two guards on one handle would close it
    // twice.
    ~HandleGuard()
    {
        api->Close(handle);
        if (api->Delete) // Close alone would leak the handle's parser state on every call
            api->Delete(handle);
    }
};

// fromWCharArray copies the library's text, so the result stays usable after the handle is freed.
// A null pointer gives an empty string.
QString FromWide(const wchar_t* s)
{
    return s ? QString::fromWCharArray(s) : QString();
}

// The library's "Duration" is whole milliseconds in most containers, but some (WebM, MPEG-TS) give it with
// decimals ("1003.000000"); both are read, the latter rounded.
std::optional<std::int32_t> MillisecondsText(const QString& s)
{
    // Integer text is taken as it is. Only other text goes through the comma-tolerant number path,
    // and a value outside the 32-bit range gives nothing rather than wrapping.
    if (const auto i = TextToInt(s))
        return i;
    const auto d = NormalizedNumber(s);
    if (!d || *d < std::numeric_limits<std::int32_t>::min() || *d > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return std::int32_t(Round(*d));
}

// StreamSize and the percentage change only when their text parses, but StreamSizeStr is always
// replaced, even by an empty string. A percentage over 255 is stored as 255.
template <class Stream> void ApplyStreamSize(const MediaInfoGetter& get, int kind, int no, Stream& s)
{
    if (const auto size = TextToInt64(get(kind, no, "StreamSize")))
        s.StreamSize = *size;
    const StreamSizeText t = SplitStreamSizeText(get(kind, no, "StreamSize/String"));
    s.StreamSizeStr = t.text;
    if (t.percent)
        s.StreamSizeInPercent = Saturate<std::uint8_t>(*t.percent);
}

void FillVideo(const MediaInfoGetter& get, int i, TVideoStreamInfo& v)
{
    auto val = [&](const char* p) { return get(miVideo, i, p); };
    const QString fmt = val("Format");
    const QString ver = val("Format_Version");
    // The hint is preferred for CodecID; the plain ID is read only when the hint is empty.
    QString id = val("CodecID/Hint");
    if (id.isEmpty())
        id = val("CodecID");
    v.CodecID = id;
    // Example: format "MPEG Video" with version "Version 2" gives "MPEG Video - Version 2".
    // Without a version, the format stands alone.
    const QString codec = ver.isEmpty() ? fmt : fmt + QStringLiteral(" - ") + ver;
    if (!codec.isEmpty()) // keeps FFmpeg's codec name when the library has none
        v.Codec = codec;
    v.Profile = val("Format_Profile");
    // The library gives bit/s, so 4500000 becomes 4500 kbit/s. Unparsable text keeps the earlier
    // value, and a negative one is set to 0 below.
    if (const auto b = TextToInt(val("BitRate")))
        v.Bitrate = *b / 1000;
    if (v.Bitrate < 0)
        v.Bitrate = 0;
    // Clamped to the 16-bit fields, so a width of 70000 is stored as 65535.
    if (const auto w = TextToInt(val("Width")))
        v.Width = Saturate<std::uint16_t>(*w);
    if (const auto h = TextToInt(val("Height")))
        v.Height = Saturate<std::uint16_t>(*h);
    if (const auto dar = NormalizedNumber(val("DisplayAspectRatio")))
        v.DAR = *dar;
    v.DARStr = NormalizeNumberText(val("DisplayAspectRatio/String"));
    if (const auto fps = NormalizedNumber(val("FrameRate")))
        v.FPS = *fps;
    if (const auto frames = TextToInt(val("FrameCount")))
        v.Frames = Saturate<std::uint32_t>(*frames);
    // Computed first from the values just set. For example, 4500 kbit/s at 1920 x 1080 and 25 fps
    // gives 4500000 / 51840000, about 0.087. The library's own figure replaces it next when
    // readable.
    if (const auto bpp = ComputeBitsPerPixel(v.Bitrate, v.Width, v.Height, v.FPS))
        v.BitsPerPixel = *bpp;
    if (const auto bpp = NormalizedNumber(val("Bits-(Pixel*Frame)")))
        v.BitsPerPixel = *bpp;
    v.ScanType = val("ScanType/String");
    ApplyStreamSize(get, miVideo, i, v);
    v.EncodedLibrary = val("Encoded_Application");
    if (v.EncodedLibrary.isEmpty())
        v.EncodedLibrary = val("Encoded_Library/String");
}

void FillAudio(const MediaInfoGetter& get, int i, TAudioStreamInfo& a, TVideoFileInfo& vfi)
{
    auto val = [&](const char* p) { return get(miAudio, i, p); };
    const QString fmt = val("Format");
    const QString ver = val("Format_Version");
    QString info = val("CodecID/Hint");
    if (TextToInt(info)) // a numeric hint (a format tag) says nothing to the user
        info = val("CodecID/Info");
    if (info.isEmpty())
        info = val("CodecID/Info");
    a.CodecID = val("CodecID");
    // An info equal to the format would repeat it, so it is dropped. Format "MPEG Audio", version
    // "Version 1" and info "MP3" give "MPEG Audio - Version 1 (MP3)".
    if (fmt == info)
        info.clear();
    QString codec = fmt;
    if (!ver.isEmpty())
        codec += QStringLiteral(" - ") + ver;
    if (!info.isEmpty())
        codec += QStringLiteral(" (") + info + QLatin1Char(')');
    if (!codec.isEmpty())
        a.Codec = codec;

    // Reset first, so a stream without a readable duration keeps no value from an earlier fill.
    // The file's duration is taken from an audio stream only while the record's own duration is
    // not positive.
    a.DurationMs = 0;
    if (const auto ms = MillisecondsText(val("Duration"))) {
        if (vfi.Duration <= 0) {
            vfi.Duration = *ms;
            vfi.DurationStr = MsToTimeStr(*ms);
        }
        a.DurationMs = *ms;
    }
    a.Profile = val("Format_Profile");

    // Example: "96000 / 128000" gives (96000 + 128000) / 2 = 112000 bit/s, which is 112 kbit/s.
    // The sum is taken in 64 bits so two large parts can't overflow, and a half that doesn't parse
    // leaves b at 0.
    std::int64_t b = 0;
    const QString rate = val("BitRate");
    const qsizetype slash = rate.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        b = TextToInt(rate).value_or(0);
    } else { // a range such as "96000 / 128000": its middle
        const auto lo = TextToInt(rate.left(slash).trimmed());
        const auto hi = TextToInt(rate.mid(slash + 1).trimmed());
        if (lo && hi)
            b = (std::int64_t(*lo) + *hi) / 2;
    }
    // A zero or unreadable rate keeps the stream's earlier Bitrate.
    if (b > 0)
        a.Bitrate = std::int32_t(b / 1000);
    if (a.Bitrate < 0)
        a.Bitrate = 0;
    a.BitrateMode = val("BitRate_Mode");
    // The INT32_MAX test keeps the increment from overflowing, and the mode is compared without
    // regard to case.
    if (a.BitrateMode.toUpper() == QLatin1String("CBR") && a.Bitrate % 2 != 0 && a.Bitrate < INT32_MAX)
        ++a.Bitrate; // CBR rates are even: 127 999 bit/s is meant as 128 kbit/s

    // The original channel count comes first. The plain count is read only when Channels is still
    // 0 after that.
    if (const auto ch = TextToInt(val("Channel(s)_Original")))
        a.Channels = Saturate<std::uint8_t>(*ch);
    if (a.Channels == 0)
        if (const auto ch = TextToInt(val("Channel(s)")))
            a.Channels = Saturate<std::uint8_t>(*ch);
    a.ChannelsStr = val("Channel(s)/String");
    if (const auto sr = TextToInt(val("SamplingRate")))
        a.SamplingRate = *sr;
    if (const auto bits = TextToInt(val("BitDepth")))
        a.BitsPerSample = Saturate<std::uint8_t>(*bits);
    if (const auto n = TextToInt(val("SamplingCount")))
        a.Frames = Saturate<std::uint32_t>(*n);
    if (const auto delay = TextToInt(val("Video_Delay")))
        a.VideoDelay = *delay;
    a.Language = val("Language/String");
    ApplyStreamSize(get, miAudio, i, a);
    a.EncodedLibrary = val("Encoded_Library");
    if (a.EncodedLibrary.isEmpty())
        a.EncodedLibrary = val("Encoded_Library/String");
}

} // namespace

std::int64_t MediaFileSize(const QString& fileName)
{
    const QFileInfo fi(fileName);
    return fi.isFile() ? fi.size() : 0;
}

bool LoadMediaInfoLibrary(const QString& path)
{
    return !path.isEmpty() && LibraryFor(path) != nullptr;
}

void FillFromMediaInfo(const MediaInfoGetter& get, TVideoFileInfo& vfi)
{
    // The total starts from the record's current count and adds each kind's StreamCount, General
    // included. A kind whose count doesn't parse adds nothing.
    std::int64_t all = vfi.NumberOfDataStreams;
    // Relies on the kinds being the consecutive values miGeneral (0) to miMenu (6).
    for (int kind = miGeneral; kind <= miMenu; ++kind) {
        const auto count = TextToInt(get(kind, 0, "StreamCount"));
        if (!count)
            continue;
        all += *count;
        // Counts above 255 are stored as 255 in these 8-bit fields. The entries filled below are
        // limited further by the array sizes.
        if (kind == miVideo)
            vfi.NumberOfVideoStreams = Saturate<std::uint8_t>(*count);
        else if (kind == miAudio)
            vfi.NumberOfAudioStreams = Saturate<std::uint8_t>(*count);
    }
    // Example: a record at 0 with 1 General, 1 video and 2 audio streams gives 4, stored as 3
    // after the decrement. The != 0 test stops a wrap to 65535.
    vfi.NumberOfDataStreams = Saturate<std::uint16_t>(all);
    if (vfi.NumberOfDataStreams != 0)
        --vfi.NumberOfDataStreams; // the General entry is no data stream

    // General fields are read only when the library reports a General stream. OverallBitRate comes
    // in bit/s and is stored in kbit/s.
    if (TextToInt(get(miGeneral, 0, "StreamCount")).value_or(0) > 0) {
        vfi.Format = get(miGeneral, 0, "Format");
        vfi.FormatInfo = get(miGeneral, 0, "Format/Info");
        if (const auto b = TextToInt(get(miGeneral, 0, "OverallBitRate")))
            vfi.OverallBitrate = *b / 1000;
        vfi.EncodedApplication = get(miGeneral, 0, "Encoded_Application");
        if (vfi.EncodedApplication.isEmpty())
            vfi.EncodedApplication = get(miGeneral, 0, "Encoded_Library");
    }

    // Entries are filled only up to MaxVideoStreams and MaxAudioStreams, whatever the counts say.
    const int videos = TextToInt(get(miVideo, 0, "StreamCount")).value_or(0);
    for (int i = 0; i < videos && i < MaxVideoStreams; ++i)
        FillVideo(get, i, vfi.VideoStreams[i]);

    const int audios = TextToInt(get(miAudio, 0, "StreamCount")).value_or(0);
    for (int i = 0; i < audios && i < MaxAudioStreams; ++i)
        FillAudio(get, i, vfi.AudioStreams[i], vfi);
}

QString MediaInfoOption(const QString& path, const QString& option, const QString& value)
{
    // A missing path, a non-file or a failed load all give an empty string.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    const MediaInfoApi* api = LibraryFor(path);
    if (!api)
        return {};
    void* handle = api->New();
    if (!handle)
        return {};
    const HandleGuard guard{api, handle};
    // The answer lives in the handle: it is copied before the guard frees it.
    return FromWide(api->Option(handle, option.toStdWString().c_str(), value.toStdWString().c_str()));
}

TMediaInfoFile::TMediaInfoFile(const QString& fileName, const QString& dllPath)
{
    // A missing, non-regular or zero-length media file leaves the object without a handle, and
    // Fill then does nothing.
    if (dllPath.isEmpty() || !QFileInfo(dllPath).isFile() || MediaFileSize(fileName) == 0)
        return;
    const MediaInfoApi* api = LibraryFor(dllPath);
    if (!api)
        return;
    void* handle = api->New();
    if (!handle)
        return;
    // Open returning 0 is treated as failure. The guard releases the new handle when the block
    // ends, and m_handle stays null.
    if (api->Open(handle, fileName.toStdWString().c_str()) == 0) {
        const HandleGuard guard{api, handle};
        return;
    }
    m_api = api;
    m_handle = handle;
}

TMediaInfoFile::~TMediaInfoFile()
{
    // Only an object whose constructor stored a handle has one to release. Copying is deleted, so
    // each handle is released once.
    if (!m_handle)
        return;
    const HandleGuard guard{m_api, m_handle};
}

void TMediaInfoFile::Fill(TVideoFileInfo& vfi) const
{
    if (!m_handle)
        return;
    // The library's full text goes to MediaInfoFull, which the report prints in its own section.
    vfi.MediaInfoFull = FromWide(m_api->Inform(m_handle, 0));
    // One buffer is reused for every parameter name. Each name is widened char by char, which is
    // exact for ASCII.
    std::wstring param;
    FillFromMediaInfo(
        [&](int kind, int no, const char* p) {
            param.assign(p, p + std::char_traits<char>::length(p)); // parameter names are ASCII
            return FromWide(m_api->Get(m_handle, kind, std::size_t(no), param.c_str(), kInfoText, kSearchByName));
        },
        vfi);
}

void ReadMediaInfo(const QString& fileName, const QString& dllPath, TVideoFileInfo& vfi)
{
    // The temporary lives until the end of the statement, so the handle is freed right after Fill.
    TMediaInfoFile(fileName, dllPath).Fill(vfi);
}

} // namespace crvn
