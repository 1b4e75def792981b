#pragma once
/// Everything the program relies on from FFmpeg: options, encoders, targets, filters, statistics files.

#include <array>
#include <string_view>

namespace crvn::ff {

inline constexpr std::string_view Overwrite = "-y";
inline constexpr std::string_view Input = "-i";
inline constexpr std::string_view Pass1 = "-pass 1";
inline constexpr std::string_view Pass2 = "-pass 2";
/// The single character that asks FFmpeg to stop, written to its standard input.
inline constexpr char StopKey = 'q';

namespace enc {
inline constexpr std::string_view Xvid = "libxvid";
inline constexpr std::string_view MsMpeg4 = "msmpeg4";
inline constexpr std::string_view X264 = "libx264";
inline constexpr std::string_view Mpeg4 = "mpeg4";
inline constexpr std::string_view MsMpeg4v2 = "msmpeg4v2";
inline constexpr std::string_view Wmv1 = "wmv1";
inline constexpr std::string_view Wmv2 = "wmv2";
inline constexpr std::string_view Mjpeg = "mjpeg";
inline constexpr std::string_view Huffyuv = "huffyuv";
inline constexpr std::string_view Mpeg1 = "mpeg1video";
inline constexpr std::string_view Mpeg2 = "mpeg2video";
inline constexpr std::string_view Mp3 = "libmp3lame";
inline constexpr std::string_view Mp2 = "mp2";
inline constexpr std::string_view Ac3 = "ac3";
inline constexpr std::string_view FdkAac = "libfdk_aac";
/// Used in place of libfdk_aac when the FFmpeg in use lacks it.
inline constexpr std::string_view NativeAac = "aac";
inline constexpr std::string_view Wma1 = "wmav1";
inline constexpr std::string_view Wma2 = "wmav2";
inline constexpr std::string_view Pcm16 = "pcm_s16le";
} // namespace enc

namespace target {
inline constexpr std::string_view PalDvd = "pal-dvd";
inline constexpr std::string_view NtscDvd = "ntsc-dvd";
} // namespace target

namespace filter {
inline constexpr std::string_view Yadif = "yadif";
inline constexpr std::string_view Crop = "crop";
inline constexpr std::string_view Scale = "scale";
inline constexpr std::string_view Hue = "hue";
inline constexpr std::string_view HFlip = "hflip";
inline constexpr std::string_view VFlip = "vflip";
inline constexpr std::string_view ColorChannelMixer = "colorchannelmixer";
inline constexpr std::string_view Negate = "negate";
inline constexpr std::string_view Rotate = "rotate";
inline constexpr std::string_view SetDar = "setdar";
inline constexpr std::string_view Volume = "volume";
} // namespace filter

/// Two-pass statistics files left in the working folder, deleted after a batch.
inline constexpr std::array<std::string_view, 7> TwoPassLogFiles = {
    "ffmpeg2pass-0.log",  "ffmpeg2pass-0.log.mbtree",   "x264_2pass.log", "x264_2pass.log.mbtree",
    "x264_2pass.log.temp", "x264_2pass.log.mbtree.temp", "xvidff.iG2Kb7",
};

} // namespace crvn::ff
