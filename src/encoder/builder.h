#pragma once
/// The FFmpeg command-line builder: turns the encoder settings and the analysis of one input file into the
/// argument groups of an FFmpeg run, and assembles them into the display text and the argument vector.
///
/// Every group is text; an empty text adds nothing. The parameter groups return "ERROR" after telling the
/// user (through the notifier) about an invalid typed value; callers must then stop. Numbers the builder
/// computes are written with a point, whatever the locale.

#include "encoder/encodersettings.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace crvn {

struct TVideoFileInfo;

/// What a parameter group returns after an invalid typed value.
inline constexpr const char* BuilderError = "ERROR";

// ---- Argument groups ------------------------------------------------------------------------------------------

/// "mpg" on the MPEG page, else "avi"; with a leading "." when asked.
QString GetExt(const TEncoderParams& es, bool includeDot);
QString GetVideoCodecStr(const TEncoderParams& es);
QString GetVideoParamsStr(const TEncoderParams& es, const TVideoFileInfo& src);
QString GetAudioCodecStr(const TEncoderParams& es, const TVideoFileInfo& src);
QString GetAudioParamsStr(const TEncoderParams& es, const TVideoFileInfo& src);
/// Filters, forced tag and stream mapping.
QString GetAdvancedParamsStr(const TEncoderParams& es, const TVideoFileInfo& src);
/// The "-map" arguments alone (empty when the chosen track does not exist).
QString GetMapParams(const TEncoderParams& es, const TVideoFileInfo& src);
/// The user's extra parameters: every line of meParams preceded by a blank, unchecked.
QString GetAdditionalParamsStr(const TEncoderParams& es);
/// The selected-codec name of the audio table ("auto", "libmp3lame", ...; "" outside the table).
QString GetSelectedAudioCodecStr(const TEncoderParams& es);

// ---- Profile name maps ----------------------------------------------------------------------------------------

QString GetVideoCodecIniName(int index, const QString& def);
QString GetAudioCodecIniName(int index, const QString& def);
int GetVideoCodecIndexByName(const QString& name, int def);
int GetAudioCodecIndexByName(const QString& name, int def);

// ---- Automatic values -----------------------------------------------------------------------------------------

/// Highest allowed audio bit rate (kbit/s) of a codec name at a sampling rate; 320 for anything outside the
/// table. "aac" is read like "libfdk_aac".
int MaxAudioBitrate(const QString& codecName, int samplingRate);
/// Whether a codec allows a bit rate of the audio bit-rate list at a sampling rate.
bool AudioBitrateAllowed(const QString& codecName, int samplingRate, int bitrate);
/// The automatic audio bit rate for a source bit rate (0 = unknown) and the codec's maximum.
int AutoAudioBitrate(int sourceBitrate, int maxBitrate);
/// Automatic video bit rates (kbit/s), written as 16-bit unsigned numbers like the original program does.
std::uint16_t AutoBitrateForSize(const TVideoFileInfo& src, double factor, int width, int height);
std::uint16_t AutoBitrateFromSource(const TVideoFileInfo& src, double factor);

struct TFrameSize
{
    int Width = 0;
    int Height = 0;
    bool operator==(const TFrameSize&) const = default;
};
/// Interprets a resolution list entry ("852 x 480 - HD480", "50%") for a source size; both values end up
/// rounded to a multiple of 8.
TFrameSize ParseResolutionEntry(const QString& entry, int srcWidth, int srcHeight);
/// Frame sides FFmpeg's encoders take; a list entry that gives a side outside them is refused.
inline constexpr int MinFrameSide = 2;
inline constexpr int MaxFrameSide = 16384;
inline bool IsUsableFrameSize(const TFrameSize& s)
{
    return s.Width >= MinFrameSide && s.Width <= MaxFrameSide && s.Height >= MinFrameSide && s.Height <= MaxFrameSide;
}

/// The allowed-bit-rate table as the information file lays it out (CR LF line ends).
QString AudioBitratesInfoText();
/// Writes the information file, replacing it. Throws std::system_error when it cannot be written.
void WriteAudioBitratesInfo(const QString& fileName);

// ---- Environment ----------------------------------------------------------------------------------------------

/// Processors the "-threads" default is derived from: std::thread::hardware_concurrency() unless overridden.
int ProcessorCount();
/// Pretends the machine has n processors (for tests); n < 0 restores the real count.
void SetProcessorCountOverride(int n);

/// The encoder the AAC choice uses with the FFmpeg at AppParams.ffmpeg: "libfdk_aac" when that FFmpeg lists
/// it among its encoders, else FFmpeg's native "aac". Asked once per FFmpeg path.
QString AacEncoder();
/// Whether an FFmpeg lists libfdk_aac (cached per path; false when it cannot be asked).
bool FFmpegHasFdkAac(const QString& ffmpegPath);

// ---- Command assembly -----------------------------------------------------------------------------------------

inline constexpr const char* InputPlaceholder = "<input_file>";
inline constexpr const char* OutputPlaceholder = "<output_file>";
/// The separator the H.264 form puts between the advanced and the additional group.
inline constexpr const char* H264Preset = "-preset:v faster";

/// The six groups of one file, trimmed.
struct TCommandGroups
{
    QString VC, VP, AC, AP, ADV, ADD;
    bool H264 = false;   ///< H264Preset goes between ADV and ADD
    bool Failed = false; ///< a group came back "ERROR" (the user has been told); it is held as empty here
};

/// Builds the groups in the batch driver's order: VC, AC, ADV, ADD, then VP and AP.
TCommandGroups BuildCommandGroups(const TEncoderParams& es, const TVideoFileInfo& src);
/// The conversion runs two passes: AVI page with 2-pass, a codec other than WMV1 and the video kept; MPEG page
/// with 2-pass.
bool IsTwoPass(const TEncoderParams& es);
/// The H.264 form: AVI page, codec H.264, video kept.
bool UsesH264Preset(const TEncoderParams& es);

/// The command as text: -y -i "IN" VC VP AC AP ADV [-preset:v faster] [-pass N] ADD "OUT". pass 0 is a
/// one-pass run.
QString CommandLineText(const TCommandGroups& g, const QString& in, const QString& out, int pass = 0);
/// The same command as the argument vector the runner starts: the paths are single arguments (made
/// absolute), the groups are split into words by the usual quoting rules.
QStringList CommandArguments(const TCommandGroups& g, const QString& in, const QString& out, int pass = 0);

/// The command-line preview: one line, or two lines separated by an empty line for a two-pass run, with the
/// placeholders for the paths. When inputFile is given, the first placeholder becomes its quoted path; src
/// is then that file's analysis. A failing group is shown as empty and sets *failed.
QString PreviewText(const TEncoderParams& es, const TVideoFileInfo& src, const QString& inputFile = {},
                    bool* failed = nullptr);

} // namespace crvn
