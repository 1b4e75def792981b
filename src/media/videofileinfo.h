/*
 * Defines the per-stream and per-file analysis records, which hold streams in fixed-size arrays.
 * The stream counts are therefore kept apart from the entries actually filled. The defaulted ==
 * compares every field, arrays included.
 */
#pragma once
/// The analysis record of one media file: a plain value type copied whole between analysis, list and windows.

#include "core/types.h"

#include <QString>
#include <array>
#include <cstdint>

namespace crvn {

/// One line of FFmpeg's stream list.
struct TSTreamInfoStr
{
    bool StreamExists = false;
    QString Str1;
    bool operator==(const TSTreamInfoStr&) const = default;
};

struct TVideoStreamInfo
{
    bool Exists = false;
    QString Codec;
    QString CodecID;
    QString Profile;
    QString PixelFormat;
    double DAR = 0;
    QString DARStr;
    QString ScanType;
    std::uint16_t Width = 0;
    std::uint16_t Height = 0;
    std::int32_t Bitrate = 0; ///< kbit/s
    double FPS = 0;
    double BitsPerPixel = 0;
    std::uint32_t Frames = 0;
    // In bytes. The video report shows the stream size only when this is at least 1.
    std::int64_t StreamSize = 0;
    QString StreamSizeStr;
    std::uint8_t StreamSizeInPercent = 0;
    QString EncodedLibrary;
    std::uint8_t StreamIndex = 0;
    bool operator==(const TVideoStreamInfo&) const = default;
};

struct TAudioStreamInfo
{
    bool Exists = false;
    QString Codec;
    QString CodecID;
    QString CodecFF;
    QString Profile;
    std::int32_t SamplingRate = 0;
    std::uint8_t Channels = 0;
    QString ChannelsStr;
    std::uint8_t BitsPerSample = 0;
    std::uint32_t Frames = 0;
    std::int32_t Bitrate = 0; ///< kbit/s
    QString BitrateMode;
    QString Language;
    std::int32_t VideoDelay = 0;
    std::int64_t StreamSize = 0;
    QString StreamSizeStr;
    std::uint8_t StreamSizeInPercent = 0;
    QString EncodedLibrary;
    std::uint8_t StreamIndex = 0;
    std::int32_t DurationMs = 0;
    bool operator==(const TAudioStreamInfo&) const = default;
};

// Capacities of the three arrays. Code that fills or reports streams stops at these even when a
// count is higher.
inline constexpr int MaxStreamLines = 64;
inline constexpr int MaxVideoStreams = 10;
inline constexpr int MaxAudioStreams = 48;

struct TVideoFileInfo
{
    QString FileName; ///< full path, never cut
    std::int64_t FileSize = 0;
    std::uint32_t Seconds = 0;
    double Duration = 0; ///< milliseconds
    QString DurationStr;
    std::uint32_t Start = 0;
    QString Format;
    QString FormatInfo;
    std::int32_t OverallBitrate = 0;
    std::array<TSTreamInfoStr, MaxStreamLines> StreamsStr{};
    std::array<TVideoStreamInfo, MaxVideoStreams> VideoStreams{};
    std::array<TAudioStreamInfo, MaxAudioStreams> AudioStreams{};
    // Counts as the analysis reports them, which may exceed the entries filled in VideoStreams and
    // AudioStreams.
    std::uint8_t NumberOfAudioStreams = 0;
    std::uint8_t NumberOfVideoStreams = 0;
    // All streams but the General entry, as FillFromMediaInfo counts them.
    std::uint16_t NumberOfDataStreams = 0;
    QString EncodedApplication;
    // The library's full text. The report prints it in its own section when it is non-empty.
    QString MediaInfoFull;
    bool operator==(const TVideoFileInfo&) const = default;
};

/// Resets every field: empty texts, zero numbers, false flags, in all stream entries.
inline void ClearVideoFileInfo(TVideoFileInfo& vfi) { vfi = TVideoFileInfo{}; }

} // namespace crvn
