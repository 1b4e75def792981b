#pragma once
/// The encoder and job settings: one field per control of the main window (named after the control), the
/// fixed item lists the windows fill their combo boxes from, the data lists read from the data folder and
/// the rules that say which settings apply.
///
/// Text choices hold the text the user picked or typed; list choices hold an item index. "Auto" is the
/// current language's Main.Auto text.

#include "core/appparams.h"
#include "encoder/ffmpegiface.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <string_view>

namespace crvn {

struct TVideoFileInfo;
struct TAudioStreamInfo;

/// The active page of pcVideoFormat.
enum TVideoFormatPage : std::uint8_t { tsAvi = 0, tsMpg = 1 };

/// The current language's Main.Auto text.
QString AutoText();
/// True when a text choice reads as Auto (both trimmed and upper-cased before comparing).
bool IsAutoText(const QString& text);

/// The encoder settings proper: what a profile keeps and what SetDefaultParams resets. Constructing the
/// record gives the defaults (in the current language).
struct TEncoderParams
{
    TVideoFormatPage pcVideoFormat = tsAvi;

    // AVI page
    int cbAviVideoCodec = DefaultVideoCodecIndex;
    QString cbAviVideoThreads = AutoText();
    QString cbAviVideoBitrate = AutoText();
    QString cbAviVideoFPS = AutoText();
    QString cbAviVideoAspect = AutoText();
    bool chAviVideo2Pass = false;
    bool chAviVideoDontCopy = false;

    // MPEG page
    int cbMpgVideo = 2; ///< 0 PAL DVD, 1 NTSC DVD, 2 custom
    int cbMpegVersion = 0;
    QString cbMpgVideoBitrate = AutoText();
    QString cbMpgVideoFPS = AutoText();
    bool chMpgVideo2Pass = false;
    bool chMpgVideoDontCopy = false;

    // Audio
    int cbAudioCodec = 0;
    QString cbAudioBitrate = AutoText();
    QString cbAudioSampling = AutoText();
    int cbAudioChannels = 0;
    int tbAudioVolume = 100; ///< percent, 1..300
    bool chAudioDontCopy = false;

    // Advanced
    int cbAudioTrackNo = 0; ///< 0 first track; k >= 1 the file's audio stream k - 1
    int cbResolution = 0;   ///< 0 Auto, 1 custom (udResWidth x udResHeight), 2.. EncoderLists.Resolutions
    int udResWidth = 854;
    int udResHeight = 480;
    int udCropTop = 0;
    int udCropBottom = 0;
    int udCropLeft = 0;
    int udCropRight = 0;
    int cbInterlacing = 0; ///< 0 Auto, 1 deinterlace, 2 keep original
    bool chVideoFourcc = false;
    QString cbVideoTag = QStringLiteral("XVID");
    bool chBrightness = false;
    int tbBrightness = 0; ///< tenths, -20..20
    bool chSaturation = false;
    int tbSaturation = 10; ///< tenths, 1..30
    bool chFlipHorizontal = false;
    bool chFlipVertical = false;
    bool chNegative = false;
    bool chRotate = false;
    QString cbRotate = QStringLiteral("180");
    bool chConvertColors = false;
    int cbConvertColors = 0; ///< 0 grayscale, 1 sepia
    QString meParams;        ///< extra FFmpeg parameters, one or more lines

    bool operator==(const TEncoderParams&) const = default;
};

/// The encoder settings and, beside them, the job options that govern a whole batch (kept in the settings
/// file, never reset by SetDefaultParams).
struct EncoderSettings : TEncoderParams
{
    bool rbOutDirIsInDir = true; ///< output next to each input; false: rbOutDir, into edOutDir
    QString edOutDir;            ///< see DesktopFolder() for the initial value
    int cbOutputExists = 0;      ///< 0 rename, 1 overwrite, 2 skip
    int cbAfterConversion = 0;   ///< 0 nothing, 1 close the program, 2 power off
    bool chKeepDates = false;

    bool operator==(const EncoderSettings&) const = default;
};

/// Puts every encoder setting (not the job options) to its default and selects the AVI page.
void SetDefaultParams(EncoderSettings& es);
/// After a language switch: text choices that held the old Auto text (or anything that is not a value of
/// theirs) take the new Auto text; typed numbers and aspects stay. Without this an old "Auto" would read as
/// a typed value and stop the next conversion with a validation message.
void RetranslateTextChoices(TEncoderParams& es, const QString& oldAuto);
/// Puts the job options to their initial values: output next to the input, edOutDir the user's desktop.
void SetDefaultJobOptions(EncoderSettings& es);
/// The user's desktop folder, empty when the system names none.
QString DesktopFolder();

// ---- Applicability (the window enables controls by these; the builder tests them too) -------------------

/// Audio settings, the track list and the deinterlacing choice apply.
bool AudioApplies(const TEncoderParams& es);
/// The forced video tag applies.
bool FourccApplies(const TEncoderParams& es);
/// A video tag FFmpeg takes as one argument: 1 to 4 printable ASCII characters, no blank.
bool IsValidVideoTag(const QString& tag);
/// Resolution and cropping apply.
bool GeometryApplies(const TEncoderParams& es);
/// The colour, brightness, saturation, flip, negative and rotation filters apply.
bool FiltersApply(const TEncoderParams& es);
/// The display aspect applies (AVI page, an encoding codec, video kept).
bool AspectApplies(const TEncoderParams& es);

// ---- Fixed item tables ----------------------------------------------------------------------------------

struct TVideoCodecItem
{
    const char* Display;              ///< English item text; items 8 and 9 come from the string tables
    std::string_view Encoder;         ///< FFmpeg encoder
    const char* IniName;              ///< name written to profiles
    std::array<const char*, 4> Names; ///< names accepted when reading a profile (blanks, "." and "-" removed)
};

inline constexpr int AviVideoCodecCount = 10;
inline constexpr int AviVideoCodecHuffYUV = 8;
inline constexpr int AviVideoCodecCopy = 9;
inline constexpr int AviVideoCodecH264 = 2;
inline constexpr TVideoCodecItem AviVideoCodecs[] = {
    {"Xvid", ff::enc::Xvid, "Xvid", {"XVID"}},
    {"DivX 3 Low-Motion", ff::enc::MsMpeg4, "DX3", {"DIVX3", "DX3", "MSMPEG4"}},
    {"H.264 / MPEG-4 AVC", ff::enc::X264, "H.264", {"H264", "X264"}},
    {"MPEG4 - FFmpeg ISO MPEG-4", ff::enc::Mpeg4, "FFMPEG4", {"FFMPEG4", "MPEG4"}},
    {"MS MPEG-4 version 2", ff::enc::MsMpeg4v2, "MSMPEG4V2", {"MSMPEG4V2", "MP42"}},
    {"WMV version 1 (WMP 7)", ff::enc::Wmv1, "WMV1", {"WMV1", "WMVV1"}},
    {"WMV version 2 (WMP 8)", ff::enc::Wmv2, "WMV2", {"WMV2", "WMVV2", "WMV"}},
    {"Motion JPEG", ff::enc::Mjpeg, "Motion JPEG", {"MOTIONJPEG", "MJPEG", "JPG", "JPEG"}},
    {"HuffYUV (lossless)", ff::enc::Huffyuv, "HuffYUV", {"HUFFYUV"}},
    {"Copy original video stream", "copy", "COPY", {"COPY"}},
};
static_assert(std::size(AviVideoCodecs) == AviVideoCodecCount);

struct TAudioCodecItem
{
    const char* Display;      ///< English item text; items 0 and 8 come from the string tables
    std::string_view Encoder; ///< FFmpeg encoder; empty for Auto (chosen from the source)
    const char* Selected;     ///< the name the bit-rate table is looked up by
    const char* IniName;
    std::array<const char*, 3> Names;
};

inline constexpr int AudioCodecCount = 9;
inline constexpr int AudioCodecAac = 4;
inline constexpr int AudioCodecPcm = 7;
inline constexpr int AudioCodecCopy = 8;
inline constexpr TAudioCodecItem AudioCodecs[] = {
    {"Auto", "", "auto", "AUTO", {"AUTO"}},
    {"MP3 - MPEG-1 Layer 3", ff::enc::Mp3, "libmp3lame", "MP3", {"MP3"}},
    {"MP2 - MPEG-1 Layer 2", ff::enc::Mp2, "mp2", "MP2", {"MP2"}},
    {"AC-3 - ATSC A/52A", ff::enc::Ac3, "ac3", "AC3", {"AC3"}},
    {"AAC - Advanced Audio Coding", ff::enc::FdkAac, "libfdk_aac", "AAC", {"AAC"}},
    {"WMA v1 - Windows Media Audio 1", ff::enc::Wma1, "wmav1", "WMA1", {"WMA1", "WMAV1"}},
    {"WMA v2 - Windows Media Audio 2", ff::enc::Wma2, "wmav2", "WMA2", {"WMA2", "WMAV2", "WMA"}},
    {"PCM 16-bit (Little endian)", ff::enc::Pcm16, "pcm_s16le", "PCM", {"PCM", "WAV"}},
    {"Copy original audio stream", "copy", "copy", "COPY", {"COPY"}},
};
static_assert(std::size(AudioCodecs) == AudioCodecCount);

struct TMpgVideoItem
{
    const char* Display; ///< item 2 comes from the string tables (Main.Custom)
    std::string_view Target;
    const char* Info; ///< lblMpgInfo; item 2 shows Main.MpgUserSettings
};
inline constexpr int MpgVideoCustom = 2;
inline constexpr TMpgVideoItem MpgVideoPresets[] = {
    {"PAL - DVD", ff::target::PalDvd, "MPEG-2 / 720 x 576 / 25 fps / AC3"},
    {"NTSC - DVD", ff::target::NtscDvd, "MPEG-2 / 720 x 480 / 29.970 fps / AC3"},
    {"Custom", "", ""},
};
static_assert(std::size(MpgVideoPresets) == 3);

struct TNamedEncoder
{
    const char* Display;
    std::string_view Encoder;
};
inline constexpr TNamedEncoder MpegVersions[] = {{"MPEG-1", ff::enc::Mpeg1}, {"MPEG-2", ff::enc::Mpeg2}};
static_assert(std::size(MpegVersions) == 2);

struct TAudioChannelItem
{
    const char* Display; ///< item 0 is Main.Auto
    int Channels;        ///< 0: as the source
};
inline constexpr int AudioChannelsSix = 3;
inline constexpr TAudioChannelItem AudioChannelChoices[] = {{"Auto", 0}, {"1 - Mono", 1}, {"2 - Stereo", 2}, {"6", 6}};
static_assert(std::size(AudioChannelChoices) == 4);

struct TConvertColorsItem
{
    const char* Display;
    const char* Mixer; ///< colorchannelmixer arguments
};
inline constexpr TConvertColorsItem ConvertColorsChoices[] = {
    {"grayscale", ".3:.4:.3:0:.3:.4:.3:0:.3:.4:.3"},
    {"sepia", ".393:.769:.189:0:.349:.686:.168:0:.272:.534:.131"},
};
static_assert(std::size(ConvertColorsChoices) == 2);

/// The audio bit-rate list (kbit/s) after Auto; also the columns of the allowed-bit-rate table.
inline constexpr std::array<int, 22> AudioBitrates = {8,   16,  24,  32,  40,  48,  56,  64,  80,  96,  112,
                                                      128, 160, 192, 224, 256, 320, 384, 448, 512, 576, 640};
/// The sampling-rate list (Hz) after Auto; also the rows of the allowed-bit-rate table.
inline constexpr std::array<int, 6> AudioSamplingRates = {16000, 22050, 24000, 32000, 44100, 48000};
/// The frame-rate list after Auto (AVI and MPEG pages).
inline constexpr std::array<const char*, 15> VideoFpsValues = {
    "5", "8", "10", "12", "14.985", "15", "20", "23.976", "24", "25", "29.97", "30", "50", "59.94", "60"};
/// The display-aspect list after Auto.
inline constexpr std::array<const char*, 10> AviVideoAspects = {"1:1",   "5:4",  "4:3",  "1.43", "3:2",
                                                                "16:10", "16:9", "1.85", "2:1",  "12:5"};

/// Video bit rates (kbit/s) after Auto: 54 on the AVI page; the MPEG page adds 20500..27000 step 500.
const std::array<int, 54>& AviVideoBitrates();
const std::array<int, 68>& MpgVideoBitrates();

// ---- Item lists as the combo boxes show them (current language) ----------------------------------------

QStringList AviVideoCodecItems();
QStringList AviVideoThreadItems(); ///< Auto, "1".."24"
QStringList AviVideoBitrateItems();
QStringList MpgVideoBitrateItems();
QStringList VideoFpsItems();
QStringList AviVideoAspectItems();
QStringList MpgVideoItems();
QStringList MpegVersionItems();
QStringList AudioCodecItems();
QStringList AudioBitrateItems();
QStringList AudioSamplingItems();
QStringList AudioChannelItems();
QStringList InterlacingItems();
QStringList RotateItems(); ///< "15".."345" step 15
QStringList ConvertColorsItems();
QStringList OutputExistsItems();
QStringList AfterConversionItems();
/// Auto, Custom, then EncoderLists.Resolutions.
QStringList ResolutionItems();
/// EncoderLists.VideoTags.
QStringList VideoTagItems();

/// The audio-track list for a file: item 0 "Auto (first audio track)", then one item per audio stream,
/// e.g. "1: AAC - 128 kbit/s - Channels: 2 - Language: English". Item k stands for AudioStreams[k - 1].
QStringList AudioTrackItems(const TVideoFileInfo& vfi);
/// The item of audio stream i (0-based).
QString AudioTrackItemText(int i, const TAudioStreamInfo& stream);

/// lblMpgInfo for a cbMpgVideo index (empty outside the list).
QString MpgInfoText(int cbMpgVideo);
/// lblAudioVolume: percent / 100 with two decimals and "x" ("1.00x").
QString AudioVolumeText(int percent);
/// lblBrightnessValue / lblSaturationValue: tenths as a number, at most two decimals, no trailing zeros.
QString FilterValueText(int tenths);

// ---- Data lists ----------------------------------------------------------------------------------------

/// The editable lists read from the data folder at start. Until they are read they hold the built-in lists.
struct TEncoderLists
{
    QStringList Resolutions; ///< cbResolution entries from index 2
    QStringList VideoTags;   ///< cbVideoTag suggestions
};
extern TEncoderLists EncoderLists;

QStringList BuiltInResolutions();
QStringList BuiltInVideoTags();

/// Reads a resolution list: trimmed lines, skipping empty ones and "//" comments. A missing or unreadable
/// file gives the built-in list.
QStringList ReadResolutionList(const QString& fileName);
/// Reads a FourCC list: of every trimmed line holding a blank, the text before the first blank (skipping
/// empty texts and "//" comments). A missing or unreadable file gives the built-in list.
QStringList ReadFourccList(const QString& fileName);

/// Fills EncoderLists.Resolutions from ResolutionTxt of AppParams.
void InitResolutionList();
/// Fills EncoderLists.VideoTags from FourccTagsFile of AppParams.
void InitFourccList();

} // namespace crvn
