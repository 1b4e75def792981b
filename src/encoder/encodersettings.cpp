/*
 * Builds the settings' combo-box item lists in the current language, decides from the active page,
 * codec and "don't copy" boxes which settings apply, resets or retranslates setting records, and
 * loads the resolution and FourCC lists from the data folder. Most numeric and text lists put
 * AutoText() at index 0, so the value at table position k appears at item k + 1. EncoderLists is
 * the one piece of shared state: it holds the built-in lists from static initialization until
 * InitResolutionList and InitFourccList replace them. ResolutionItems and VideoTagItems read it on
 * each call, so they show the file contents only after those calls.
 */
#include "encoder/encodersettings.h"

#include "core/appparams.h"
#include "core/textcodec.h"
#include "core/textutil.h"
#include "lang/appstrings.h"
#include "media/valuetext.h"
#include "media/videofileinfo.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <system_error>

namespace crvn {

// Starting with the built-in lists lets ResolutionItems and VideoTagItems give usable items even
// before the Init functions have run.
TEncoderLists EncoderLists{BuiltInResolutions(), BuiltInVideoTags()};

QString AutoText()
{
    return AppStrings.Main.Auto;
}

bool IsAutoText(const QString& text)
{
    // Both sides are trimmed and upper-cased, so " auto" typed in lower case still counts as the
    // Auto choice.
    return text.trimmed().toUpper() == AutoText().trimmed().toUpper();
}

void SetDefaultParams(EncoderSettings& es)
{
    // Assigning through the base reference overwrites only the TEncoderParams part, so the job
    // options stay as they are. The defaults come from the member initializers, which call
    // AutoText() and so use the current language.
    static_cast<TEncoderParams&>(es) = TEncoderParams{};
}

void RetranslateTextChoices(TEncoderParams& es, const QString& oldAuto)
{
    const QString autoText = AutoText();
    // The aspect is reset only on an exact match with the old Auto text, because a typed aspect
    // such as "4:3" or "1.85" is no whole number and would be lost by the test below.
    if (es.cbAviVideoAspect == oldAuto)
        es.cbAviVideoAspect = autoText;
    for (QString* whole : {&es.cbAviVideoThreads, &es.cbAudioBitrate, &es.cbAudioSampling, &es.cbAviVideoBitrate,
                           &es.cbMpgVideoBitrate}) {
        // A whole-number choice becomes Auto whenever TextToInt's result tests false, and that is
        // how the old Auto text, which is no number, is replaced.
        if (!TextToInt(*whole))
            *whole = autoText;
    }
    for (QString* rate : {&es.cbAviVideoFPS, &es.cbMpgVideoFPS}) {
        // Frame rates can be fractional, such as "29.97", so they go through NormalizedNumber
        // rather than TextToInt.
        const std::optional<double> v = NormalizedNumber(*rate);
        if (!v || *v == -1)
            *rate = autoText;
    }
}

QString DesktopFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

void SetDefaultJobOptions(EncoderSettings& es)
{
    es.rbOutDirIsInDir = true;
    // DesktopFolder may return an empty string. This does not matter at first, because
    // rbOutDirIsInDir puts output next to each input.
    es.edOutDir = DesktopFolder();
    es.cbOutputExists = 0;
    es.cbAfterConversion = 0;
    es.chKeepDates = false;
}

// ---- Applicability ----------------------------------------------------------------------------------------

namespace {
bool IsMpg(const TEncoderParams& es)
{
    return es.pcVideoFormat == tsMpg;
}
// True only on the MPEG page with one of the two DVD presets, indices 0 and 1, rather than Custom.
bool MpgPreset(const TEncoderParams& es)
{
    return IsMpg(es) && es.cbMpgVideo != MpgVideoCustom;
}
bool VideoOff(const TEncoderParams& es)
{
    // Reads the "don't copy" box of whichever page is active.
    return IsMpg(es) ? es.chMpgVideoDontCopy : es.chAviVideoDontCopy;
}
bool AviCopy(const TEncoderParams& es)
{
    return !IsMpg(es) && es.cbAviVideoCodec == AviVideoCodecCopy;
}
} // namespace

bool AudioApplies(const TEncoderParams& es)
{
    return !es.chAudioDontCopy && !MpgPreset(es);
}

bool FourccApplies(const TEncoderParams& es)
{
    return !VideoOff(es) && !MpgPreset(es);
}

bool IsValidVideoTag(const QString& tag)
{
    // Only the characters 0x21 to 0x7E are allowed. "XVID" passes, but "DIV X" (blank), an empty
    // tag and "XVID4" (five characters) fail.
    return !tag.isEmpty() && tag.size() <= 4 &&
           std::all_of(tag.begin(), tag.end(), [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7F; });
}

bool GeometryApplies(const TEncoderParams& es)
{
    // On the MPEG page geometry applies only to Custom with video kept. On the AVI page the codec
    // must encode rather than copy.
    if (IsMpg(es))
        return es.cbMpgVideo == MpgVideoCustom && !es.chMpgVideoDontCopy;
    return !AviCopy(es) && !es.chAviVideoDontCopy;
}

bool FiltersApply(const TEncoderParams& es)
{
    if (IsMpg(es))
        return !es.chMpgVideoDontCopy; // the DVD presets keep their filters
    return !AviCopy(es) && !es.chAviVideoDontCopy;
}

bool AspectApplies(const TEncoderParams& es)
{
    // The comparison selects indices 0 to 8, every encoding codec, and leaves out Copy (9).
    return !IsMpg(es) && es.cbAviVideoCodec < AviVideoCodecCopy && !es.chAviVideoDontCopy;
}

// ---- Item lists ---------------------------------------------------------------------------------------------

namespace {

struct TBitrateRun
{
    int from, to, step;
};

// Each run adds (to - from) / step + 1 values. For AviRuns this is 10 + 10 + 14 + 10 + 10 = 54,
// and MpgRuns add 14 more for 68. Because the results initialize constexpr arrays, a count that
// differs from N fails compilation through the throw.
template <std::size_t N, std::size_t R> constexpr std::array<int, N> MakeBitrates(const TBitrateRun (&runs)[R])
{
    std::array<int, N> out{};
    std::size_t n = 0;
    for (const TBitrateRun& r : runs)
        for (int v = r.from; v <= r.to; v += r.step)
            out[n++] = v;
    return n == N ? out : throw "bit-rate runs do not fill the list";
}

constexpr TBitrateRun AviRuns[] = {
    {50, 500, 50}, {600, 1500, 100}, {1750, 5000, 250}, {5500, 10000, 500}, {11000, 20000, 1000}};
constexpr TBitrateRun MpgRuns[] = {{50, 500, 50},      {600, 1500, 100},     {1750, 5000, 250},
                                   {5500, 10000, 500}, {11000, 20000, 1000}, {20500, 27000, 500}};
constexpr std::array<int, 54> AviBitrateList = MakeBitrates<54>(AviRuns);
constexpr std::array<int, 68> MpgBitrateList = MakeBitrates<68>(MpgRuns);

// Arithmetic values go through QString::number and C strings through fromLatin1, so the same
// helper serves the bit-rate arrays and the text tables of frame rates and aspects.
QStringList Numbers(const auto& values)
{
    QStringList out{AutoText()};
    for (const auto& v : values) {
        if constexpr (std::is_arithmetic_v<std::decay_t<decltype(v)>>)
            out << QString::number(v);
        else
            out << QString::fromLatin1(v);
    }
    return out;
}

} // namespace

const std::array<int, 54>& AviVideoBitrates()
{
    return AviBitrateList;
}
const std::array<int, 68>& MpgVideoBitrates()
{
    return MpgBitrateList;
}

QStringList AviVideoCodecItems()
{
    QStringList out;
    for (const TVideoCodecItem& c : AviVideoCodecs)
        out << QString::fromLatin1(c.Display);
    // The items are built in table order, so the combo index equals the AviVideoCodecs index. Only
    // HuffYUV and Copy are replaced with translated text.
    out[AviVideoCodecHuffYUV] = AppStrings.Main.cbAviVideoCodec_HuffYUV;
    out[AviVideoCodecCopy] = AppStrings.Main.cbAviVideoCodec_Copy;
    return out;
}

QStringList AviVideoThreadItems()
{
    QStringList out{AutoText()};
    for (int i = 1; i <= 24; ++i)
        out << QString::number(i);
    return out;
}

QStringList AviVideoBitrateItems()
{
    return Numbers(AviBitrateList);
}
QStringList MpgVideoBitrateItems()
{
    return Numbers(MpgBitrateList);
}
QStringList VideoFpsItems()
{
    return Numbers(VideoFpsValues);
}
QStringList AviVideoAspectItems()
{
    return Numbers(AviVideoAspects);
}
QStringList AudioBitrateItems()
{
    return Numbers(AudioBitrates);
}
QStringList AudioSamplingItems()
{
    return Numbers(AudioSamplingRates);
}

QStringList MpgVideoItems()
{
    return {QString::fromLatin1(MpgVideoPresets[0].Display), QString::fromLatin1(MpgVideoPresets[1].Display),
            AppStrings.Main.Custom};
}

QStringList MpegVersionItems()
{
    return {QString::fromLatin1(MpegVersions[0].Display), QString::fromLatin1(MpegVersions[1].Display)};
}

QStringList AudioCodecItems()
{
    QStringList out;
    for (const TAudioCodecItem& c : AudioCodecs)
        out << QString::fromLatin1(c.Display);
    // Table entry 0 becomes the translated Auto text rather than the English "Auto", so
    // IsAutoText-style comparisons and the display agree.
    out[0] = AutoText();
    out[AudioCodecCopy] = AppStrings.Main.cbAudioCodec_Copy;
    return out;
}

QStringList AudioChannelItems()
{
    QStringList out;
    for (const TAudioChannelItem& c : AudioChannelChoices)
        out << QString::fromLatin1(c.Display);
    out[0] = AutoText();
    return out;
}

QStringList InterlacingItems()
{
    return {AutoText(), AppStrings.Main.cbInterlacing_Deinterlace, AppStrings.Main.cbInterlacing_KeepOriginal};
}

QStringList RotateItems()
{
    QStringList out;
    // 23 items, from 15 to 345. Neither 0 nor 360 is offered.
    for (int d = 15; d <= 345; d += 15)
        out << QString::number(d);
    return out;
}

QStringList ConvertColorsItems()
{
    return {QString::fromLatin1(ConvertColorsChoices[0].Display), QString::fromLatin1(ConvertColorsChoices[1].Display)};
}

QStringList OutputExistsItems()
{
    const TMainModuleStrings& m = AppStrings.Main;
    return {m.cbOutputExists_Rename, m.cbOutputExists_Overwrite, m.cbOutputExists_Skip};
}

QStringList AfterConversionItems()
{
    const TMainModuleStrings& m = AppStrings.Main;
    return {m.cbAfterConversion_DoNothing, m.cbAfterConversion_CloseApplication, m.cbAfterConversion_CloseWindows};
}

QStringList ResolutionItems()
{
    // Auto and Custom come first, so EncoderLists.Resolutions[k] is item k + 2, matching
    // cbResolution's numbering.
    return QStringList{AutoText(), AppStrings.Main.Custom} + EncoderLists.Resolutions;
}

QStringList VideoTagItems()
{
    return EncoderLists.VideoTags;
}

QString AudioTrackItemText(int i, const TAudioStreamInfo& a)
{
    const TMainModuleStrings& m = AppStrings.Main;
    // Any codec text containing "(MP3)" is shown simply as "MP3".
    const QString codec = a.Codec.contains(QLatin1String("(MP3)")) ? QStringLiteral("MP3") : a.Codec;
    // With Bitrate 0 this first reads "2: MP3 - 0 kbit/s - …". The removal below turns it into "2:
    // MP3 - …".
    QString item = QString::number(i + 1) + QLatin1String(": ") + codec + QLatin1String(" - ") +
                   QString::number(a.Bitrate) + QLatin1String(" kbit/s - ") + m.AudioChannels + QLatin1Char(' ') +
                   QString::number(a.Channels) + QLatin1String(" - ") + m.AudioLanguage + QLatin1Char(' ') +
                   (a.Language.isEmpty() ? m.AudioLanguageUndefined : a.Language);
    // An unknown bit rate is left out rather than shown as 0.
    const QLatin1String noBitrate(" - 0 kbit/s");
    const qsizetype at = item.indexOf(noBitrate);
    if (at >= 0)
        item.remove(at, noBitrate.size());
    return item;
}

QStringList AudioTrackItems(const TVideoFileInfo& vfi)
{
    QStringList out{AutoText() + QLatin1Char(' ') + AppStrings.Main.FirstAudioTrack};
    // At most MaxAudioStreams tracks are listed, so item i + 1 always indexes AudioStreams[i]
    // within range.
    const int n = std::min<int>(vfi.NumberOfAudioStreams, MaxAudioStreams);
    for (int i = 0; i < n; ++i)
        out << AudioTrackItemText(i, vfi.AudioStreams[std::size_t(i)]);
    return out;
}

QString MpgInfoText(int cbMpgVideo)
{
    if (cbMpgVideo == MpgVideoCustom)
        return AppStrings.Main.MpgUserSettings;
    // Any index other than 0, 1 or 2 gives an empty label.
    if (cbMpgVideo == 0 || cbMpgVideo == 1)
        return QString::fromLatin1(MpgVideoPresets[cbMpgVideo].Info);
    return {};
}

QString AudioVolumeText(int percent)
{
    return FloatToStrPoint(percent / 100.0, 2) + QLatin1Char('x');
}

QString FilterValueText(int tenths)
{
    // 15 gives "1.50", which becomes "1.5". 20 gives "2.00", then "2.", then "2". The
    // trailing-zero loop stops at the point, so "10.00" keeps its integer zero and ends as "10".
    QString s = FloatToStrPoint(tenths / 10.0, 2);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

// ---- Data lists -----------------------------------------------------------------------------------------------

QStringList BuiltInResolutions()
{
    return {QStringLiteral("128 x 196 - SQCIF"),   QStringLiteral("176 x 144 - QCIF"),
            QStringLiteral("352 x 288 - CIF"),     QStringLiteral("704 x 576 - 4CIF"),
            QStringLiteral("160 x 120 - QQVGA"),   QStringLiteral("320 x 240 - QVGA"),
            QStringLiteral("640 x 480 - VGA"),     QStringLiteral("800 x 600 - SVGA"),
            QStringLiteral("1024 x 768 - XGA"),    QStringLiteral("1600 x 1200 - UXGA"),
            QStringLiteral("320 x 200 - CGA"),     QStringLiteral("640 x 350 - EGA"),
            QStringLiteral("852 x 480 - HD480"),   QStringLiteral("1280 x 720 - HD720"),
            QStringLiteral("1920 x 1080 - HD1080")};
}

QStringList BuiltInVideoTags()
{
    return {QStringLiteral("DIV3"), QStringLiteral("DIV4"), QStringLiteral("DIV5"), QStringLiteral("DIVX"),
            QStringLiteral("DX50"), QStringLiteral("DivX"), QStringLiteral("FMP4"), QStringLiteral("M4S2"),
            QStringLiteral("MPG4"), QStringLiteral("X264"), QStringLiteral("XVID")};
}

namespace {
// A missing list is no error; neither is an unreadable one: the program still starts with the built-in list.
bool ReadLines(const QString& fileName, QStringList& lines)
{
    // An empty name, or a path that is a folder, counts as missing, and the caller then falls back
    // to the built-in list.
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return false;
    try {
        // ReadTextFile reports failure by throwing std::system_error, which is caught here so a
        // bad file does not stop start-up.
        lines = SplitLines(ReadTextFile(fileName).text);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}
} // namespace

QStringList ReadResolutionList(const QString& fileName)
{
    QStringList lines;
    // Only a missing or unreadable file gives the built-in list. A readable file with no usable
    // lines gives an empty list.
    if (!ReadLines(fileName, lines))
        return BuiltInResolutions();
    QStringList out;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1String("//")))
            out << line;
    }
    return out;
}

QStringList ReadFourccList(const QString& fileName)
{
    QStringList lines;
    if (!ReadLines(fileName, lines))
        return BuiltInVideoTags();
    QStringList out;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        qsizetype blank = 0;
        // Finds the first space or tab, and the tag is the text before it.
        while (blank < line.size() && line.at(blank) != QLatin1Char(' ') && line.at(blank) != QLatin1Char('\t'))
            ++blank;
        // A line with no blank is skipped whole. "XVID" alone is dropped, while "XVID Xvid codec"
        // gives "XVID".
        if (blank == line.size())
            continue;
        const QString tag = line.left(blank).trimmed();
        if (!tag.isEmpty() && !tag.startsWith(QLatin1String("//")))
            out << tag;
    }
    return out;
}

void InitResolutionList()
{
    // This replaces the whole list, so combo items built before this call still show the built-in
    // entries.
    EncoderLists.Resolutions = ReadResolutionList(AppParams.ResolutionTxt);
}

void InitFourccList()
{
    EncoderLists.VideoTags = ReadFourccList(AppParams.FourccTagsFile);
}

} // namespace crvn
