/*
 * Builds the plain-text file information report from an analysis record. GetInfoAsText writes a
 * header, a general section, one section per video and audio stream, FFmpeg's stream list and the
 * library's full text, in that order, each after a dashed break. The per-section builders return
 * label/value pairs, and AddLines turns each pair into one report line. All output collects in a
 * QStringList that is joined with CR LF at the end.
 */
#include "media/inforeport.h"

#include "core/textutil.h"
#include "core/version.h"
#include "core/sharedtool.h"

#include <QStringList>

namespace crvn {

namespace {

// The report's line end. GetInfoAsText joins with it and also uses it to rewrite the library's
// text.
const QLatin1String kCrLf("\r\n");

QString Num(std::int64_t v)
{
    return QString::number(v);
}
// The integer as IntToStrSep writes it. The stream builders compare this result with "0" so that
// zero rates are left blank.
QString Grouped(std::int64_t v)
{
    return IntToStrSep(v);
}

// Example: "1.23 MB" and 95 give "1.23 MB (95%)".
QString StreamSizeValue(const QString& sizeStr, int percent)
{
    return sizeStr + QStringLiteral(" (") + Num(percent) + QStringLiteral("%)");
}

// A blank line followed by a rule of 71 dashes. Every section after the header starts with this.
void SectionBreak(QStringList& out)
{
    out << QString() << QString(71, QLatin1Char('-'));
}

// Example: "Duration:" and "1:02" give "Duration: 1:02", while a glued "Frames:" with "~ 250"
// gives "Frames:~ 250". An empty value still produces a line, holding only the label and the
// blank.
void AddLines(QStringList& out, const std::vector<TInfoLine>& lines)
{
    for (const TInfoLine& l : lines)
        out << l.label + (l.glued ? QString() : QStringLiteral(" ")) + l.value;
}

} // namespace

// Example: " Interlaced " is trimmed and lowered to "interlaced" and comes back as the translated
// word. Any other value is returned exactly as given, untrimmed.
QString ScanTypeText(const QString& scanType, const TFileInfoModuleStrings& texts)
{
    const QString t = scanType.trimmed().toLower();
    if (t == QLatin1String("interlaced"))
        return texts.ScanType_Interlaced;
    if (t == QLatin1String("progressive"))
        return texts.ScanType_Progressive;
    return scanType;
}

// The format gets its info in parentheses only when that info is non-empty: "MPEG-4" with "Base
// Media" gives "MPEG-4 (Base Media)". The three stream counts are written even when they are zero.
std::vector<TInfoLine> GeneralInfoLines(const TVideoFileInfo& vfi, const TFileInfoModuleStrings& texts)
{
    QString format = vfi.Format;
    if (!vfi.FormatInfo.isEmpty())
        format += QStringLiteral(" (") + vfi.FormatInfo + QLatin1Char(')');
    return {
        {texts.lblDuration, vfi.DurationStr},
        {texts.lblOverallBitrate, Grouped(vfi.OverallBitrate) + QStringLiteral(" kbit/s")},
        {texts.lblFormat, format},
        {texts.lblEncodedApplication, vfi.EncodedApplication},
        {texts.lblNumberOfDataStreams, Num(vfi.NumberOfDataStreams)},
        {texts.lblNumberOfVideoStreams, Num(vfi.NumberOfVideoStreams)},
        {texts.lblNumberOfAudioStreams, Num(vfi.NumberOfAudioStreams)},
    };
}

std::vector<TInfoLine> VideoStreamLines(const TVideoStreamInfo& v, const TFileInfoModuleStrings& texts)
{
    // A zero rate (grouped text "0") leaves the value blank rather than "0 kbit/s". Bits per pixel
    // and stream size are blank when not positive, while resolution, frames and index are always
    // written.
    const QString bitrate = Grouped(v.Bitrate);
    return {
        {texts.lblVideoCodec, v.Codec},
        {texts.lblVideoProfile, v.Profile},
        {texts.lblVideoBitrate, bitrate == QLatin1String("0") ? QString() : bitrate + QStringLiteral(" kbit/s")},
        {texts.lblResolution, Grouped(v.Width) + QStringLiteral(" x ") + Grouped(v.Height)},
        {texts.lblDisplayAspectRatio, v.DARStr},
        {texts.lblFPS, FloatToStrPoint(v.FPS, 2)},
        {texts.lblScanType, ScanTypeText(v.ScanType, texts)},
        {texts.lblPixelFormat, v.PixelFormat},
        {texts.lblBitsPerPixel, v.BitsPerPixel > 0 ? FloatToStrPoint(v.BitsPerPixel, 3) : QString()},
        {texts.lblVideoFrames, QStringLiteral("~ ") + Grouped(v.Frames), true},
        {texts.lblVideoStreamSize,
         v.StreamSize < 1 ? QString() : StreamSizeValue(v.StreamSizeStr, v.StreamSizeInPercent)},
        {texts.lblVideoEncodedLibrary, v.EncodedLibrary},
        {texts.lblVideoStreamIndex, Num(v.StreamIndex)},
    };
}

std::vector<TInfoLine> AudioStreamLines(const TAudioStreamInfo& a, const TFileInfoModuleStrings& texts)
{
    const QString bitrate = Grouped(a.Bitrate);
    const QString sampling = Grouped(a.SamplingRate);
    // Unlike the video size, the audio size test looks at the text, not the byte count: an empty
    // or "0" text gives a blank value.
    const bool hasSize = !a.StreamSizeStr.isEmpty() && a.StreamSizeStr != QLatin1String("0");
    // The mode follows the rate after two blanks, e.g. "128 kbit/s  CBR". Sampling rate and bits
    // per sample are blank at zero, and the video delay is always written in ms.
    return {
        {texts.lblAudioCodec, a.Codec},
        {texts.lblAudioProfile, a.Profile},
        {texts.lblAudioBitrate,
         bitrate == QLatin1String("0") ? QString() : bitrate + QStringLiteral(" kbit/s  ") + a.BitrateMode},
        {texts.lblChannels, Num(a.Channels)},
        {texts.lblSamplingRate, sampling == QLatin1String("0") ? QString() : sampling + QStringLiteral(" Hz")},
        {texts.lblBitsPerSample, a.BitsPerSample == 0 ? QString() : Num(a.BitsPerSample)},
        {texts.lblAudioFrames, QStringLiteral("~ ") + Grouped(a.Frames), true},
        {texts.lblVideoDelay, Num(a.VideoDelay) + QStringLiteral(" ms")},
        {texts.lblAudioLanguage, a.Language},
        {texts.lblAudioStreamSize, hasSize ? StreamSizeValue(a.StreamSizeStr, a.StreamSizeInPercent) : QString()},
        {texts.lblAudioEncodedLibrary, a.EncodedLibrary},
        {texts.lblAudioStreamIndex, Num(a.StreamIndex)},
    };
}

// Example: in "Stream #0:1: Video: h264" the second colon follows "#0:1", so the result is "Stream
// #0:1" and "Video: h264".
std::pair<QString, QString> SplitStreamLine(const QString& line)
{
    const qsizetype first = line.indexOf(QLatin1Char(':'));
    // The second search starts just past the first colon. Without a first colon there is nothing
    // to search, and the whole line is returned.
    const qsizetype second = first < 0 ? -1 : line.indexOf(QLatin1Char(':'), first + 1);
    if (second < 0)
        return {QString(), line};
    return {line.left(second).trimmed(), line.mid(second + 1).trimmed()};
}

QString GetInfoAsText(const TVideoFileInfo& vfi, const TFileInfoModuleStrings& texts)
{
    QStringList out;
    // The title line is Report_Info expanded with the program's full name.
    out << ExpandLangText(texts.Report_Info, QString::fromLatin1(AppFullName));
    out << QString::fromLatin1(MakerSite) + QStringLiteral("/products/corvana/");
    out << QString();
    out << texts.Report_File + QLatin1Char(' ') + vfi.FileName;

    SectionBreak(out);
    out << texts.Report_GeneralInfo << QString();
    out << texts.lblFileSize + QLatin1Char(' ') + Grouped(vfi.FileSize) + QStringLiteral(" bytes (") +
               GetFileSizeStr(vfi.FileSize, QStringLiteral(" bytes")) + QLatin1Char(')');
    // Files above ReportCrcLimit get no CRC line and no read of their contents. The CRC is printed
    // as eight upper-case hex digits, e.g. 0x1A2B gives "$00001A2B".
    if (vfi.FileSize <= ReportCrcLimit)
        out << QStringLiteral("CRC32: $") +
                   QStringLiteral("%1").arg(GetFileCrc32(vfi.FileName), 8, 16, QLatin1Char('0')).toUpper();
    AddLines(out, GeneralInfoLines(vfi, texts));

    // At most MaxVideoStreams sections are written, even when the count is higher, because the
    // record holds only that many entries. A lone stream's heading carries no number.
    for (int i = 0; i < vfi.NumberOfVideoStreams && i < MaxVideoStreams; ++i) {
        SectionBreak(out);
        out << (vfi.NumberOfVideoStreams < 2 ? texts.Report_VideoStream
                                             : texts.Report_VideoStream + QLatin1Char(' ') + Num(i + 1));
        out << QString();
        AddLines(out, VideoStreamLines(vfi.VideoStreams[i], texts));
    }

    // Audio headings are always numbered and, unlike video, have no blank line before their first
    // value.
    for (int i = 0; i < vfi.NumberOfAudioStreams && i < MaxAudioStreams; ++i) {
        SectionBreak(out);
        out << texts.Report_AudioStream + QLatin1Char(' ') + Num(i + 1);
        AddLines(out, AudioStreamLines(vfi.AudioStreams[i], texts));
    }

    // Rows are numbered by their own count, so entries without StreamExists leave no gap. The
    // number is right-aligned in two places, e.g. "   1: " and "  10: ".
    QStringList rows;
    for (const TSTreamInfoStr& s : vfi.StreamsStr) {
        if (!s.StreamExists)
            continue;
        const auto [stream, details] = SplitStreamLine(s.Str1);
        rows << QStringLiteral("  %1: ").arg(rows.size() + 1, 2) + stream + QStringLiteral(" - ") + details;
    }
    // The section and its heading appear only when at least one stream line exists.
    if (!rows.isEmpty()) {
        SectionBreak(out);
        out << texts.Report_DataStreams + QStringLiteral("   (FFmpeg)");
        out << rows;
    }

    if (!vfi.MediaInfoFull.isEmpty()) {
        SectionBreak(out);
        out << QStringLiteral("MediaInfo") << QString();
        // The library ends its lines with LF here; the report keeps CR LF throughout.
        QString full = vfi.MediaInfoFull;
        // Turning CR LF into LF first keeps existing CR LF from becoming CR CR LF: "a\r\nb\nc"
        // becomes "a\nb\nc" and then "a\r\nb\r\nc".
        full.replace(kCrLf, QLatin1String("\n")).replace(QLatin1Char('\n'), kCrLf);
        out << full;
    }
    // Joining puts CR LF only between lines, so one more is appended to end the last line as well.
    return out.join(kCrLf) + kCrLf;
}

} // namespace crvn
