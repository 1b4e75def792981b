/*
 * Turns the encoder settings and the probed source file into FFmpeg arguments. Each Get...Str
 * function builds one group: video codec, video parameters, audio codec, audio parameters, filters
 * and mapping, or extra text. A group that meets an invalid typed value warns the user and returns
 * the BuilderError marker, which BuildCommandGroups turns into Failed plus an empty group.
 * CommandPieces orders the groups for both the display text and the argument list, while
 * PreviewText assembles its own placeholder text. Two pieces of process-wide state exist: a
 * processor-count override and a per-path cache of whether an FFmpeg binary offers the encoder
 * named ff::enc::FdkAac.
 */
#include "encoder/builder.h"

#include "core/appparams.h"
#include "core/notifier.h"
#include "core/textcodec.h"
#include "core/textutil.h"
#include "lang/appstrings.h"
#include "media/videofileinfo.h"

#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <system_error>
#include <thread>

namespace crvn {

namespace {

// Upper bounds on bits per pixel for the automatic video bit rate, for AVI and for MPEG output; a
// source already below its bound keeps its own rate.
constexpr double AviBitsPerPixel = 0.3;
constexpr double MpgBitsPerPixel = 0.5;
// Fallback in kb/s used when both the computed rate and the source rate come out as zero.
constexpr int UnknownVideoBitrate = 800;
// AutoAudioBitrate never picks less than this for a source below it.
constexpr int LowestAutoAudioBitrate = 96;

bool IsMpg(const TEncoderParams& es)
{
    return es.pcVideoFormat == tsMpg;
}

QString Name(std::string_view v)
{
    return QString::fromLatin1(v.data(), qsizetype(v.size()));
}

bool IsInteger(const QString& text)
{
    bool ok = false;
    text.toInt(&ok);
    return ok;
}

// Accepts "." and "," as the decimal separator, whatever the locale.
bool IsFloat(const QString& text)
{
    bool ok = false;
    const double v = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok && std::isfinite(v);
}

int Even(int v)
{
    // Rounds odd values up, e.g. 719 gives 720; a negative odd value moves toward zero (-3 gives
    // -2).
    return v % 2 != 0 ? v + 1 : v;
}

// Tells the user about an invalid typed value; the text is shown as it stands in the control.
QString Invalid(const QString& message, const QString& typed)
{
    // The marker returned here is what IsError detects, so a caller can pass it up unchanged and
    // BuildCommandGroups marks the whole build as failed.
    NotifyUser(MessageKind::Warning, ExpandLangText(message, typed));
    return QString::fromLatin1(BuilderError);
}

const TVideoStreamInfo& FirstVideo(const TVideoFileInfo& src)
{
    return src.VideoStreams[0];
}
const TAudioStreamInfo& FirstAudio(const TVideoFileInfo& src)
{
    return src.AudioStreams[0];
}

// The chosen resolution index, or 0 (Auto) when it points past the list.
int ResolutionIndex(const TEncoderParams& es)
{
    // Index 0 is Auto, 1 the typed width and height, and 2 onward the entries of
    // EncoderLists.Resolutions, so valid indexes run from 0 to the list size plus one.
    if (es.cbResolution < 0 || es.cbResolution >= 2 + EncoderLists.Resolutions.size())
        return 0;
    return es.cbResolution;
}

TFrameSize ChosenResolution(const TEncoderParams& es, const TVideoFileInfo& src)
{
    const TVideoStreamInfo& v = FirstVideo(src);
    const int r = ResolutionIndex(es);
    if (r == 1)
        return {es.udResWidth, es.udResHeight};
    if (r >= 2)
        return ParseResolutionEntry(EncoderLists.Resolutions.at(r - 2), v.Width, v.Height);
    // Auto keeps the source size, rounded up to even numbers: 1279x721 gives 1280x722.
    return {Even(v.Width), Even(v.Height)};
}

// " -b:v ..." for a typed or automatic video bit rate; "ERROR" after an invalid one.
QString VideoBitrate(const TEncoderParams& es, const TVideoFileInfo& src, const QString& typed, double factor)
{
    const QString b = typed.trimmed();
    // A typed number is passed on as it stands with a "k" suffix. Auto derives the rate from the
    // chosen output size when one is set, and otherwise from the source.
    if (!IsAutoText(b)) {
        if (!IsInteger(b))
            return Invalid(AppStrings.Main.VideoBitrateMustBeInteger, typed);
        return QStringLiteral(" -b:v ") + b + QLatin1Char('k');
    }
    if (ResolutionIndex(es) > 0) {
        const TFrameSize size = ChosenResolution(es, src);
        return QStringLiteral(" -b:v %1k").arg(AutoBitrateForSize(src, factor, size.Width, size.Height));
    }
    return QStringLiteral(" -b:v %1k").arg(AutoBitrateFromSource(src, factor));
}

// " -r ..." for a typed frame rate; "" for Auto; "ERROR" after an invalid one. A comma is written as a point,
// since FFmpeg reads "29,97" as garbage.
QString TypedFrameRate(const QString& typed)
{
    const QString f = typed.trimmed();
    if (IsAutoText(f))
        return {};
    if (!IsFloat(f))
        return Invalid(AppStrings.Main.FPSMustBeFloat, typed);
    // E.g. a typed "29,97" becomes " -r 29.97"; IsFloat has already accepted the comma form.
    return QStringLiteral(" -r ") + QString(f).replace(QLatin1Char(','), QLatin1Char('.'));
}

bool IsError(const QString& s)
{
    return s == QLatin1String(BuilderError);
}

struct TBitrateRange
{
    int Min, Max;
};

// Allowed audio bit rates by sampling rate (rows, AudioSamplingRates) and codec (columns).
constexpr const char* TableCodecs[] = {"libmp3lame", "mp2", "ac3", "libfdk_aac", "wmav1", "wmav2"};
constexpr const char* TableLabels[] = {" MP3: ", " MP2: ", " AC3: ", " AAC: ", "WMA1: ", "WMA2: "};
// Each cell is an inclusive range in kb/s; the static_asserts below keep the three tables the same
// shape.
constexpr TBitrateRange AllowedBitrates[6][6] = {
    {{8, 160}, {8, 160}, {16, 320}, {8, 96}, {24, 640}, {24, 640}},    // 16000
    {{8, 160}, {8, 160}, {16, 320}, {8, 128}, {24, 640}, {24, 640}},   // 22050
    {{8, 160}, {8, 160}, {16, 320}, {8, 128}, {24, 640}, {24, 640}},   // 24000
    {{32, 320}, {32, 384}, {32, 640}, {8, 192}, {24, 640}, {24, 640}}, // 32000
    {{32, 320}, {32, 384}, {32, 640}, {8, 256}, {24, 640}, {24, 640}}, // 44100
    {{32, 320}, {32, 384}, {32, 640}, {8, 256}, {24, 640}, {24, 640}}, // 48000
};
static_assert(std::size(TableCodecs) == std::size(AllowedBitrates[0]));
static_assert(std::size(TableLabels) == std::size(TableCodecs));
static_assert(std::size(AllowedBitrates) == AudioSamplingRates.size());

const TBitrateRange* FindRange(const QString& codecName, int samplingRate)
{
    QString name = codecName.toLower();
    if (name == Name(ff::enc::NativeAac))
        name = QStringLiteral("libfdk_aac"); // same limits for the stand-in encoder
    int col = -1;
    for (int i = 0; i < int(std::size(TableCodecs)); ++i)
        if (name == QLatin1String(TableCodecs[i]))
            col = i;
    int row = -1;
    for (int i = 0; i < int(AudioSamplingRates.size()); ++i)
        if (samplingRate == AudioSamplingRates[std::size_t(i)])
            row = i;
    // An unknown codec or a rate outside the table gives nullptr; MaxAudioBitrate then falls back
    // to 320, and AudioBitrateAllowed answers false.
    return col < 0 || row < 0 ? nullptr : &AllowedBitrates[row][col];
}

// Negative means no override, in which case ProcessorCount asks the hardware.
int g_processorOverride = -1;
// Caches FFmpegHasFdkAac results by executable path, so each path is probed at most once per run.
QHash<QString, bool> g_fdkAacByPath;

} // namespace

// ---- Groups ---------------------------------------------------------------------------------------------------

QString GetExt(const TEncoderParams& es, bool includeDot)
{
    const QString ext = IsMpg(es) ? QStringLiteral("mpg") : QStringLiteral("avi");
    return includeDot ? QLatin1Char('.') + ext : ext;
}

QString GetVideoCodecStr(const TEncoderParams& es)
{
    if (!IsMpg(es)) {
        if (es.chAviVideoDontCopy)
            return QStringLiteral("-vn");
        // An out-of-range codec index falls back to entry 0.
        const int i = es.cbAviVideoCodec >= 0 && es.cbAviVideoCodec < AviVideoCodecCount ? es.cbAviVideoCodec : 0;
        return QStringLiteral("-c:v ") + Name(AviVideoCodecs[i].Encoder);
    }
    if (es.chMpgVideoDontCopy)
        return QStringLiteral("-vn");
    // Choices 0 and 1 use a preset -target instead of a codec; any other choice picks the encoder
    // by MPEG version, using index 1 or else 0.
    if (es.cbMpgVideo == 0 || es.cbMpgVideo == 1)
        return QStringLiteral("-target ") + Name(MpgVideoPresets[es.cbMpgVideo].Target);
    return QStringLiteral("-c:v ") + Name(MpegVersions[es.cbMpegVersion == 1 ? 1 : 0].Encoder);
}

QString GetVideoParamsStr(const TEncoderParams& es, const TVideoFileInfo& src)
{
    const TVideoStreamInfo& v = FirstVideo(src);
    QString s;
    if (!IsMpg(es)) {
        if (es.chAviVideoDontCopy)
            return {};
        const int codec = es.cbAviVideoCodec;
        if (codec == AviVideoCodecH264) {
            const QString t = es.cbAviVideoThreads.trimmed();
            if (IsInteger(t)) {
                s += QStringLiteral(" -threads ") + t;
            } else {
                // Without a typed count, the thread count is half the processors, so 8 gives
                // "-threads 4". An unknown count (0) is taken as 2 and more than 32 as 4, giving 1
                // and 2 threads.
                int n = ProcessorCount();
                if (n <= 0)
                    n = 2;
                else if (n > 32)
                    n = 4;
                s += QStringLiteral(" -threads %1").arg(n / 2);
            }
        }
        if (codec == 0 && es.chAviVideo2Pass)
            s += QStringLiteral(" -q:v 9");
        // Codec indexes at or above AviVideoCodecHuffYUV get no bit rate.
        if (codec < AviVideoCodecHuffYUV) {
            const QString b = VideoBitrate(es, src, es.cbAviVideoBitrate, AviBitsPerPixel);
            if (IsError(b))
                return b;
            s += b;
        }
        if (IsAutoText(es.cbAviVideoFPS)) {
            // A real file whose rate is unknown keeps its own: FFmpeg refuses "-r 0.000". The preview
            // without a file still shows the rate of the empty record.
            if (codec != AviVideoCodecCopy && (v.FPS > 0 || src.FileName.isEmpty()))
                s += QStringLiteral(" -r ") + FloatToStrPoint(v.FPS, 3);
        } else {
            const QString r = TypedFrameRate(es.cbAviVideoFPS);
            if (IsError(r))
                return r;
            s += r;
        }
    } else {
        if (es.chMpgVideoDontCopy || es.cbMpgVideo != MpgVideoCustom)
            return {}; // the DVD targets carry their own video parameters
        const QString b = VideoBitrate(es, src, es.cbMpgVideoBitrate, MpgBitsPerPixel);
        if (IsError(b))
            return b;
        s += b;
        const QString r = TypedFrameRate(es.cbMpgVideoFPS);
        if (IsError(r))
            return r;
        s += r;
    }
    // Most encoders refuse odd frame sizes.
    if (ResolutionIndex(es) == 0 && ((v.Width > 0 && v.Width % 2 != 0) || (v.Height > 0 && v.Height % 2 != 0)))
        s += QStringLiteral(" -s %1x%2").arg(Even(v.Width)).arg(Even(v.Height));
    // Quotes are removed from the whole group, so typed values cannot change how SplitCommandLine
    // groups the words later.
    return s.remove(QLatin1Char('"'));
}

QString GetSelectedAudioCodecStr(const TEncoderParams& es)
{
    if (es.cbAudioCodec < 0 || es.cbAudioCodec >= AudioCodecCount)
        return {};
    return QString::fromLatin1(AudioCodecs[es.cbAudioCodec].Selected);
}

QString GetAudioCodecStr(const TEncoderParams& es, const TVideoFileInfo& src)
{
    // A non-custom MPEG choice writes no audio codec group at all, not even -an.
    if (IsMpg(es) && es.cbMpgVideo != MpgVideoCustom)
        return {};
    if (IsMpg(es) && es.cbAudioCodec == 0)
        return es.chAudioDontCopy ? QStringLiteral("-an") : QStringLiteral(" -c:a mp2");
    if (es.chAudioDontCopy)
        return QStringLiteral("-an");
    if (es.cbAudioCodec == 0) {
        // The automatic codec is MP3 for sources with up to two channels unless six output
        // channels are chosen, and AC3 otherwise.
        if (FirstAudio(src).Channels < 3 && es.cbAudioChannels != AudioChannelsSix)
            return QStringLiteral("-c:a libmp3lame");
        return QStringLiteral("-c:a ac3");
    }
    // The AAC encoder depends on which encoders the configured FFmpeg offers; the first call for a
    // path starts a probe process.
    if (es.cbAudioCodec == AudioCodecAac)
        return QStringLiteral("-c:a ") + AacEncoder();
    const int i = es.cbAudioCodec > 0 && es.cbAudioCodec < AudioCodecCount ? es.cbAudioCodec : 1;
    return QStringLiteral("-c:a ") + Name(AudioCodecs[i].Encoder);
}

QString GetAudioParamsStr(const TEncoderParams& es, const TVideoFileInfo& src)
{
    if (es.chAudioDontCopy)
        return {};
    const TAudioStreamInfo& a = FirstAudio(src);
    const int codec = es.cbAudioCodec;
    QString s;
    // Every codec with a bit-rate table row takes the bit rate (WMA v2 included).
    if (codec >= 0 && codec < AudioCodecPcm) {
        const QString b = es.cbAudioBitrate.trimmed();
        if (!IsAutoText(b)) {
            if (!IsInteger(b))
                return Invalid(AppStrings.Main.AudioBitrateMustBeInteger, es.cbAudioBitrate);
            s += QStringLiteral(" -b:a ") + b + QLatin1Char('k');
        } else {
            QString name = GetSelectedAudioCodecStr(es);
            // For the automatic limit, the codec name follows GetAudioCodecStr: codec 0 becomes
            // AC3 for multichannel sources, and MPEG output always uses MP2.
            if (codec == 0 && (a.Channels > 2 || es.cbAudioChannels == AudioChannelsSix))
                name = QStringLiteral("ac3");
            if (IsMpg(es))
                name = QStringLiteral("mp2");
            const int max = MaxAudioBitrate(name, a.SamplingRate);
            s += QStringLiteral(" -b:a %1k").arg(AutoAudioBitrate(a.Bitrate, max));
        }
    }
    const QString rate = es.cbAudioSampling.trimmed();
    if (!IsAutoText(rate)) {
        if (!IsInteger(rate))
            return Invalid(AppStrings.Main.AudioSamplingMustBeInteger, es.cbAudioSampling);
        // The sampling rate is checked for every codec, but it is written only for codecs before
        // AudioCodecCopy in the list.
        if (codec >= 0 && codec < AudioCodecCopy)
            s += QStringLiteral(" -ar ") + rate;
    }
    // A listed channel choice sets -ac directly. Choice 0 (Auto) forces stereo for MPEG, and for
    // the listed codec indexes only when the selected track has more than two channels.
    if (es.cbAudioChannels > 0 && es.cbAudioChannels < int(std::size(AudioChannelChoices))) {
        s += QStringLiteral(" -ac %1").arg(AudioChannelChoices[es.cbAudioChannels].Channels);
    } else if (es.cbAudioChannels == 0) {
        if (IsMpg(es)) {
            s += QStringLiteral(" -ac 2");
        } else if (codec == 1 || codec == 2 || codec == 5 || codec == 6) {
            // These encoders take at most two channels: mix the chosen track down.
            const int count = std::min<int>(src.NumberOfAudioStreams, MaxAudioStreams);
            // An out-of-range track number falls back to the first track, and that is the track
            // whose channel count is checked.
            const int k = es.cbAudioTrackNo < 1 || es.cbAudioTrackNo > count ? 1 : es.cbAudioTrackNo;
            if (count > 0 && src.AudioStreams[std::size_t(k - 1)].Channels > 2)
                s += QStringLiteral(" -ac 2");
        }
    }
    // A copied stream is not decoded, so no filter can change its volume (FFmpeg refuses both together).
    if (es.tbAudioVolume != 100 && codec != AudioCodecCopy)
        s += QStringLiteral(" -af volume=") + FloatToStrPoint(es.tbAudioVolume / 100.0, 2);
    s += QStringLiteral(" -async 1");
    return s.remove(QLatin1Char('"'));
}

QString GetMapParams(const TEncoderParams& es, const TVideoFileInfo& src)
{
    const int k = es.cbAudioTrackNo;
    if (k < 1 || k > src.NumberOfAudioStreams || k > MaxAudioStreams)
        return {}; // a track the file lacks maps nothing, not even the video
    const bool videoKept = IsMpg(es) ? !es.chMpgVideoDontCopy : !es.chAviVideoDontCopy;
    QString m;
    if (videoKept && src.NumberOfVideoStreams > 0)
        m = QStringLiteral("-map 0:%1 ").arg(FirstVideo(src).StreamIndex);
    return m + QStringLiteral("-map 0:%1").arg(src.AudioStreams[std::size_t(k - 1)].StreamIndex);
}

QString GetAdvancedParamsStr(const TEncoderParams& es, const TVideoFileInfo& src)
{
    const TVideoStreamInfo& v = FirstVideo(src);
    const bool filters = FiltersApply(es);
    const bool geometry = GeometryApplies(es);

    QString tag;
    // A tag with a blank would reach FFmpeg as two words, the second taken for an output file.
    if (FourccApplies(es) && es.chVideoFourcc && IsValidVideoTag(es.cbVideoTag.trimmed()))
        tag = QStringLiteral("-vtag ") + es.cbVideoTag.trimmed();
    QString map;
    if (AudioApplies(es) && es.cbAudioTrackNo > 0)
        map = GetMapParams(es, src);

    QString scale;
    const int res = ResolutionIndex(es);
    if (geometry && res > 0) {
        const TFrameSize size = ChosenResolution(es, src);
        scale = QStringLiteral("scale=%1:%2").arg(Even(size.Width)).arg(Even(size.Height));
    }
    QString crop;
    // The crop size is the source size minus the margins: 1920x1080 with left and right margins of
    // 8 gives crop=1904:1080:8:0.
    if (geometry && es.udCropTop + es.udCropBottom + es.udCropLeft + es.udCropRight > 0)
        crop = QStringLiteral("crop=%1:%2:%3:%4")
                   .arg(v.Width - es.udCropLeft - es.udCropRight)
                   .arg(v.Height - es.udCropTop - es.udCropBottom)
                   .arg(es.udCropLeft)
                   .arg(es.udCropTop);
    // The deinterlacing choice follows the audio controls' availability.
    const bool deinterlace =
        AudioApplies(es) && (es.cbInterlacing == 1 ||
                             (es.cbInterlacing == 0 && v.ScanType.trimmed().toLower() == QLatin1String("interlaced")));
    QString hue;
    // The saturation and brightness sliders count in tenths, so 15 gives s=1.5; both parts share
    // one hue filter, joined by colons.
    if (filters && es.chSaturation && es.tbSaturation != 0)
        hue += QStringLiteral(":s=") + FloatToStrPoint(es.tbSaturation / 10.0, 1);
    if (filters && es.chBrightness && es.tbBrightness != 0)
        hue += QStringLiteral(":b=") + FloatToStrPoint(es.tbBrightness / 10.0, 1);
    // Each part starts with ":", so the first part's colon is dropped.
    if (hue.startsWith(QLatin1Char(':')))
        hue.remove(0, 1);
    QString colours;
    if (filters && es.chConvertColors && (es.cbConvertColors == 0 || es.cbConvertColors == 1))
        colours = QStringLiteral("colorchannelmixer=") + QLatin1String(ConvertColorsChoices[es.cbConvertColors].Mixer);
    QString rotate;
    if (filters && es.chRotate) {
        bool ok = false;
        const int d = es.cbRotate.trimmed().toInt(&ok); // unreadable text: no rotation
        if (ok && d != 0)
            rotate = QStringLiteral("rotate=") + FloatToStrPoint(d * std::numbers::pi / 180.0, 4);
    }
    QString aspect;
    if (!IsMpg(es) && es.cbAviVideoCodec < AviVideoCodecHuffYUV && AspectApplies(es)) {
        // Aspect text is changed to upper case without blanks, and its first ":" becomes "/": "16
        // : 9" gives setdar=16/9, while Auto or empty text writes nothing.
        QString a = es.cbAviVideoAspect.trimmed().toUpper().remove(QLatin1Char(' '));
        const qsizetype colon = a.indexOf(QLatin1Char(':'));
        if (colon >= 0)
            a[colon] = QLatin1Char('/');
        if (!a.isEmpty() && a != AutoText().toUpper().remove(QLatin1Char(' ')))
            aspect = QStringLiteral("setdar=") + a;
    }

    QString chain;
    const auto add = [&chain](const QString& piece) {
        if (!piece.isEmpty())
            chain += QLatin1Char(',') + piece;
    };
    // The filter order is fixed: deinterlacing first, then crop before scale so that scaling sees
    // the cropped frame, then the colour effects, with rotation and aspect last.
    add(deinterlace ? QStringLiteral("yadif") : QString());
    add(crop);
    add(scale);
    add(hue.isEmpty() ? QString() : QStringLiteral("hue=") + hue);
    add(filters && es.chFlipHorizontal ? QStringLiteral("hflip") : QString());
    add(filters && es.chFlipVertical ? QStringLiteral("vflip") : QString());
    add(colours);
    add(filters && es.chNegative ? QStringLiteral("negate") : QString());
    add(rotate);
    add(aspect);
    // Drops the comma that the first added piece brought in; an empty chain stays empty.
    chain.remove(0, 1);

    QString r;
    if (!tag.isEmpty())
        r += QLatin1Char(' ') + tag;
    // The filter chain goes in front of the tag, and the map arguments always come last. Chain
    // "yadif" with tag "-vtag XVID" gives "-vf yadif  -vtag XVID".
    if (!chain.isEmpty())
        r = QStringLiteral("-vf ") + chain + QLatin1Char(' ') + r;
    if (!map.isEmpty())
        r += QLatin1Char(' ') + map;
    return r;
}

QString GetAdditionalParamsStr(const TEncoderParams& es)
{
    QString s;
    // Each line of the free-text box becomes blank-separated text on one line, so line breaks
    // never reach the command.
    for (const QString& line : SplitLines(es.meParams))
        s += QLatin1Char(' ') + line;
    return s;
}

// ---- Profile name maps ------------------------------------------------------------------------------------

QString GetVideoCodecIniName(int index, const QString& def)
{
    return index >= 0 && index < AviVideoCodecCount ? QString::fromLatin1(AviVideoCodecs[index].IniName) : def;
}

QString GetAudioCodecIniName(int index, const QString& def)
{
    return index >= 0 && index < AudioCodecCount ? QString::fromLatin1(AudioCodecs[index].IniName) : def;
}

namespace {
QString NormalizedCodecName(const QString& name, const QString& copyText)
{
    // The localised copy caption maps to "COPY". Blanks, points and hyphens are then removed, so
    // "H.264" and "h 264" both give "H264".
    QString n = name.toUpper();
    if (n == copyText.toUpper())
        n = QStringLiteral("COPY");
    n.remove(QLatin1Char(' ')).remove(QLatin1Char('.')).remove(QLatin1Char('-'));
    return n;
}

template <class Table> int IndexByName(const Table& table, const QString& name, int def)
{
    // The first row listing the name wins, null name slots are skipped, and no match gives def.
    for (int i = 0; i < int(std::size(table)); ++i)
        for (const char* accepted : table[i].Names)
            if (accepted && name == QLatin1String(accepted))
                return i;
    return def;
}
} // namespace

int GetVideoCodecIndexByName(const QString& name, int def)
{
    return IndexByName(AviVideoCodecs, NormalizedCodecName(name, AppStrings.Main.cbAviVideoCodec_Copy), def);
}

int GetAudioCodecIndexByName(const QString& name, int def)
{
    return IndexByName(AudioCodecs, NormalizedCodecName(name, AppStrings.Main.cbAudioCodec_Copy), def);
}

// ---- Automatic values ---------------------------------------------------------------------------------------

int MaxAudioBitrate(const QString& codecName, int samplingRate)
{
    const TBitrateRange* r = FindRange(codecName, samplingRate);
    return r ? r->Max : 320;
}

bool AudioBitrateAllowed(const QString& codecName, int samplingRate, int bitrate)
{
    const TBitrateRange* r = FindRange(codecName, samplingRate);
    return r && bitrate >= r->Min && bitrate <= r->Max &&
           std::find(AudioBitrates.begin(), AudioBitrates.end(), bitrate) != AudioBitrates.end();
}

int AutoAudioBitrate(int sourceBitrate, int maxBitrate)
{
    static constexpr int Steps[] = {32,  40,  48,  56,  64,  80,  96,  112, 128, 160,
                                    192, 224, 256, 320, 384, 448, 512, 576, 640};
    // Picks the smallest step at or above the source rate; a source above every step keeps 128
    // until the limits below apply. With limit 320, source 100 gives 112 and source 64 gives 96;
    // source 400 with limit 256 gives 256.
    int v = 128; // above the list
    for (int step : Steps) {
        if (step >= sourceBitrate) {
            v = step;
            break;
        }
    }
    if (sourceBitrate < LowestAutoAudioBitrate)
        v = LowestAutoAudioBitrate;
    if (sourceBitrate > maxBitrate)
        v = maxBitrate;
    // A limit of 0 would leave v at 0, so that case returns 128.
    return v == 0 ? 128 : v;
}

std::uint16_t AutoBitrateForSize(const TVideoFileInfo& src, double factor, int width, int height)
{
    const TVideoStreamInfo& v = FirstVideo(src);
    // The target bits per pixel never exceeds the source's own. E.g. 0.3 at 640x480 and 25 fps
    // gives 2304 kb/s; a zero density keeps the source rate.
    const double bpp = std::min(v.BitsPerPixel, factor);
    std::int64_t r = v.Bitrate;
    if (bpp > 0 && width > 0 && height > 0 && v.FPS > 0)
        r = Round(bpp * width * height * v.FPS / 1000.0);
    if (r == 0)
        r = UnknownVideoBitrate; // nothing known: the same fallback as for the source's own size
    return std::uint16_t(r);
}

std::uint16_t AutoBitrateFromSource(const TVideoFileInfo& src, double factor)
{
    const TVideoStreamInfo& v = FirstVideo(src);
    std::int64_t r = v.Bitrate;
    // Only a source denser than factor is recalculated at its own size; otherwise its measured
    // rate is kept, and a rate of 0 becomes the fallback.
    if (r > 0 && v.Width != 0 && v.Height != 0 && v.FPS > 0 && v.BitsPerPixel > factor)
        r = Round(factor * v.Width * v.Height * v.FPS / 1000.0);
    if (r == 0)
        r = UnknownVideoBitrate;
    return std::uint16_t(r);
}

TFrameSize ParseResolutionEntry(const QString& entry, int srcWidth, int srcHeight)
{
    QString e = entry;
    e.remove(QLatin1Char(' '));
    e = e.toLower();
    // Text from the first "-" on is ignored. "WxH" sets both sides, and a "P%" part after it, or
    // alone, scales the source size instead and overrides them.
    const qsizetype dash = e.indexOf(QLatin1Char('-'));
    if (dash >= 0)
        e.truncate(dash);
    e = e.trimmed();

    // An unparsable side stays 2, which the final rounding turns into 0.
    int w = 2, h = 2;
    QString rest = e;
    const qsizetype x = e.indexOf(QLatin1Char('x'));
    if (x >= 0) {
        bool ok = false;
        const int pw = e.left(x).toInt(&ok);
        if (ok)
            w = pw;
        rest = e.mid(x + 1);
        const int ph = rest.toInt(&ok);
        if (ok)
            h = ph;
    }
    const qsizetype pct = rest.indexOf(QLatin1Char('%'));
    if (pct >= 0) {
        bool ok = false;
        const int p = rest.left(pct).toInt(&ok);
        if (ok) {
            w = Even(int(Round(double(p) * srcWidth / 100.0)));
            h = Even(int(Round(double(p) * srcHeight / 100.0)));
        }
    }
    // Rounds both sides to the nearest multiple of 8, halves to even. "50%" of 1366x768 gives 684
    // and 384; 684 is 85.5 eighths, which becomes 86, so the result is 688x384.
    const auto to8 = [](int v) { return v % 8 == 0 ? v : int(8 * Round(v / 8.0)); };
    return {to8(w), to8(h)};
}

QString AudioBitratesInfoText()
{
    QStringList lines;
    for (std::size_t row = 0; row < AudioSamplingRates.size(); ++row) {
        const int rate = AudioSamplingRates[row];
        if (row > 0)
            lines << QString();
        lines << QStringLiteral("Sampling rate: %1").arg(rate);
        for (std::size_t col = 0; col < std::size(TableCodecs); ++col) {
            QString line = QString::fromLatin1(TableLabels[col]);
            for (int b : AudioBitrates) {
                const QString cell = AudioBitrateAllowed(QLatin1String(TableCodecs[col]), rate, b)
                                         ? QString::number(b)
                                         : QStringLiteral("-");
                line += cell.rightJustified(4);
            }
            lines << line;
        }
    }
    // Each sampling rate gets a heading line, then one row per codec whose cells are 4-wide bit
    // rates or "-"; every line ends in CR LF.
    return lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n");
}

void WriteAudioBitratesInfo(const QString& fileName)
{
    QSaveFile f(fileName);
    // toLatin1 loses nothing here, since every label, heading and number in the text is ASCII.
    if (!f.open(QIODevice::WriteOnly) || f.write(AudioBitratesInfoText().toLatin1()) < 0 || !f.commit())
        throw std::system_error(std::make_error_code(std::errc::io_error),
                                QStringLiteral("Cannot write %1: %2").arg(fileName, f.errorString()).toStdString());
}

// ---- Environment ------------------------------------------------------------------------------------------

int ProcessorCount()
{
    return g_processorOverride >= 0 ? g_processorOverride : int(std::thread::hardware_concurrency());
}

void SetProcessorCountOverride(int n)
{
    g_processorOverride = n;
}

bool FFmpegHasFdkAac(const QString& ffmpegPath)
{
    // A cached answer, including false for a missing or failed binary, is returned without
    // starting FFmpeg again.
    const auto it = g_fdkAacByPath.constFind(ffmpegPath);
    if (it != g_fdkAacByPath.constEnd())
        return *it;
    bool has = false;
    if (!ffmpegPath.isEmpty() && QFileInfo(ffmpegPath).isExecutable()) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(ffmpegPath, {QStringLiteral("-hide_banner"), QStringLiteral("-encoders")});
        p.closeWriteChannel();
        // Each wait is limited to 10 s; a process that does not finish is killed, and the answer
        // is cached as false.
        if (p.waitForStarted(10000) && p.waitForFinished(10000)) {
            for (const QString& line : SplitLines(QString::fromUtf8(p.readAll()))) {
                const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                // In the encoder list the encoder name is the second word of a line, after the
                // capability flags.
                if (words.size() >= 2 && words.at(1) == Name(ff::enc::FdkAac))
                    has = true;
            }
        } else {
            p.kill();
            p.waitForFinished(1000);
        }
    }
    g_fdkAacByPath.insert(ffmpegPath, has);
    return has;
}

QString AacEncoder()
{
    return Name(FFmpegHasFdkAac(AppParams.ffmpeg) ? ff::enc::FdkAac : ff::enc::NativeAac);
}

// ---- Command assembly ---------------------------------------------------------------------------------------

TCommandGroups BuildCommandGroups(const TEncoderParams& es, const TVideoFileInfo& src)
{
    TCommandGroups g;
    // Trims each group and turns the error marker into an empty group with Failed set, so all six
    // groups are still built and every invalid value is reported.
    const auto take = [&g](const QString& group) {
        const QString t = group.trimmed();
        if (IsError(t)) {
            g.Failed = true;
            return QString();
        }
        return t;
    };
    g.VC = take(GetVideoCodecStr(es));
    g.AC = take(GetAudioCodecStr(es, src));
    g.ADV = take(GetAdvancedParamsStr(es, src));
    g.ADD = take(GetAdditionalParamsStr(es));
    g.VP = take(GetVideoParamsStr(es, src));
    g.AP = take(GetAudioParamsStr(es, src));
    g.H264 = UsesH264Preset(es);
    return g;
}

bool IsTwoPass(const TEncoderParams& es)
{
    if (IsMpg(es))
        return es.chMpgVideo2Pass;
    // Codec index 5 never runs two passes.
    return es.chAviVideo2Pass && es.cbAviVideoCodec != 5 && !es.chAviVideoDontCopy;
}

bool UsesH264Preset(const TEncoderParams& es)
{
    return !IsMpg(es) && es.cbAviVideoCodec == AviVideoCodecH264 && !es.chAviVideoDontCopy;
}

namespace {
struct TPiece
{
    QString Text;
    bool IsPath = false;
};

// The one source of both command forms.
QList<TPiece> CommandPieces(const TCommandGroups& g, const QString& in, const QString& out, int pass)
{
    // Path pieces are flagged so that the text form can quote them and the argument form can keep
    // them whole.
    QList<TPiece> p{{QStringLiteral("-y -i")}, {in, true}, {g.VC}, {g.VP}, {g.AC}, {g.AP}, {g.ADV}};
    if (g.H264)
        p << TPiece{QLatin1String(H264Preset)};
    if (pass == 1 || pass == 2)
        p << TPiece{QStringLiteral("-pass %1").arg(pass)};
    p << TPiece{g.ADD} << TPiece{out, true};
    return p;
}
} // namespace

QString CommandLineText(const TCommandGroups& g, const QString& in, const QString& out, int pass)
{
    QStringList parts;
    // Empty groups still take a place in the join, so the text may hold double blanks.
    for (const TPiece& piece : CommandPieces(g, in, out, pass))
        parts << (piece.IsPath ? QLatin1Char('"') + piece.Text + QLatin1Char('"') : piece.Text);
    return parts.join(QLatin1Char(' '));
}

QStringList CommandArguments(const TCommandGroups& g, const QString& in, const QString& out, int pass)
{
    QStringList args;
    for (const TPiece& piece : CommandPieces(g, in, out, pass)) {
        if (piece.IsPath)
            args << QFileInfo(piece.Text).absoluteFilePath(); // a name starting with "-" stays a file name
        else
            args << SplitCommandLine(piece.Text);
    }
    return args;
}

QString PreviewText(const TEncoderParams& es, const TVideoFileInfo& src, const QString& inputFile, bool* failed)
{
    const TCommandGroups g = BuildCommandGroups(es, src);
    if (failed)
        *failed = g.Failed;
    // Built apart from CommandPieces: here the H.264 preset comes after -pass, not before it, and
    // the input placeholder is replaced only at the end.
    const QString head = QStringLiteral("-y -i ") + QLatin1String(InputPlaceholder) + QLatin1Char(' ') + g.VC +
                         QLatin1Char(' ') + g.VP + QLatin1Char(' ') + g.AC + QLatin1Char(' ') + g.AP +
                         QLatin1Char(' ') + g.ADV;
    const QString preset = QLatin1Char(' ') + QLatin1String(H264Preset) + QLatin1Char(' ');
    const QString output = QLatin1String(OutputPlaceholder);
    QString text;
    if (IsTwoPass(es)) {
        const auto line = [&](int pass) {
            QString sep = QStringLiteral(" -pass %1 ").arg(pass);
            if (g.H264)
                sep += preset;
            return head + sep + g.ADD + QLatin1Char(' ') + output;
        };
        text = line(1) + QLatin1String("\r\n\r\n") + line(2);
    } else if (g.H264) {
        text = head + preset + g.ADD + QLatin1String("  ") + output;
    } else {
        text = head + QLatin1Char(' ') + g.ADD + QLatin1Char(' ') + output;
    }
    // Collapses each run of three blanks left by empty groups into one; this is a single pass, so
    // longer runs only shrink.
    text.replace(QLatin1String("   "), QLatin1String(" "));
    if (!inputFile.isEmpty()) {
        const qsizetype at = text.indexOf(QLatin1String(InputPlaceholder));
        // Only the first placeholder is replaced, by the quoted input path; without an input file
        // the placeholder stays visible.
        text.replace(at, qsizetype(qstrlen(InputPlaceholder)), QLatin1Char('"') + inputFile + QLatin1Char('"'));
    }
    return text;
}

} // namespace crvn
