/*
 * Turns the text FFmpeg prints about its input into a TVideoFileInfo record. ParseFFmpegReport
 * reads the "Duration:" line for the length, the start offset and a first video bit rate for
 * stream 0. It also stores up to MaxStreamLines "Stream #" lines in vfi.StreamsStr. A second pass
 * splits each stored line with SplitStreamItems and passes video or audio lines to their parsers.
 * Streams beyond the record's capacity are counted but not described. A number that does not parse
 * leaves its field unchanged. EstimateLoneVideoStreamSize runs separately and needs audio
 * StreamSize values, which this parser does not set.
 */
#include "media/ffreport.h"

#include "core/textutil.h"
#include "media/valuetext.h"

namespace crvn {

namespace {

// FFmpeg's numbers use "."; a "," is read as a decimal point too.
QString PointDecimals(QString s)
{
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    return s;
}

// The text after the first `key`, or nothing when `key` is absent.
std::optional<QString> After(const QString& s, QLatin1String key)
{
    const qsizetype at = s.indexOf(key);
    if (at < 0)
        return std::nullopt;
    // For example, After("x start: 0.1, y", "start:") gives " 0.1, y".
    return s.mid(at + key.size());
}

QString Before(const QString& s, QLatin1String key)
{
    const qsizetype at = s.indexOf(key);
    // Without the key the whole text comes back, so callers need no check of their own.
    return at < 0 ? s : s.left(at);
}

void ParseDurationLine(const QString& line, TVideoFileInfo& vfi)
{
    // The caller has matched "Duration:", so this leaves, for example, " 00:01:30.40, start:
    // 0.000000, bitrate: 1200 kb/s".
    QString r = line.mid(QLatin1String("Duration:").size());
    const qsizetype comma = r.indexOf(QLatin1Char(','));
    // Without a comma after the duration, nothing is set at all.
    if (comma < 0)
        return;
    vfi.DurationStr = r.left(comma).trimmed();
    double d = TimeStrToSeconds(vfi.DurationStr);
    // Duration is in milliseconds: "00:01:30.40" gives 90.4 s, 90400, and Seconds 90.
    vfi.Duration = d * 1000;
    vfi.Seconds = Saturate<std::uint32_t>(Round(d));
    r = r.mid(comma + 1);

    if (const auto start = After(r, QLatin1String("start:"))) {
        // After this, r is the text after "start:", so "bitrate:" is searched only there. Without
        // a start part, the whole remainder is searched.
        r = start->trimmed();
        const qsizetype c = r.indexOf(QLatin1Char(','));
        if (c >= 0) {
            // "Duration:" is already the length; the start offset only says where the timestamps begin.
            if (const auto st = TextToNumber(PointDecimals(r.left(c))))
                vfi.Start = Saturate<std::uint32_t>(Round(*st)); // a negative start offset counts as 0
        }
    }

    if (auto b = After(r, QLatin1String("bitrate:"))) {
        if (b->contains(QLatin1String("kb/s")))
            b = Before(*b, QLatin1String("kb/s")).trimmed();
        if (auto kbps = TextToInt(*b)) {
            // A first guess of the video bit rate: the overall rate less a typical audio stream.
            if (*kbps > 100)
                *kbps -= 60;
            // A negative number read from the report is stored as 0.
            vfi.VideoStreams[0].Bitrate = std::max(*kbps, 0);
        }
    }
}

// Item 0 of a stream line after its kind word ("Video:", "Audio:").
QString CodecItem(const QString& item0, QLatin1String kind)
{
    const auto rest = After(item0, kind);
    // "Video: h264 (High)" gives "h264 (High)"; an item without the word is returned unchanged.
    return rest ? rest->trimmed() : item0;
}

void ParseVideoLine(const QString& line, const QStringList& items, const TVideoFileInfo& vfi, TVideoStreamInfo& v)
{
    // Items past the end read as empty strings instead of going out of range.
    const auto item = [&](int i) { return i < items.size() ? items[i] : QString(); };
    if (const auto idx = StreamIndexOf(line))
        v.StreamIndex = std::uint8_t(*idx);
    v.Exists = true;
    v.Codec = CodecItem(item(0), QLatin1String("Video:"));
    v.PixelFormat = item(1);

    const QString size = item(2);
    // For "1920x1080 [SAR 1:1 DAR 16:9]", the height text is cut at "[" and becomes "1080".
    if (const qsizetype x = size.indexOf(QLatin1Char('x')); x >= 0) {
        QString h = size.mid(x + 1);
        if (h.contains(QLatin1Char('[')))
            h = Before(h, QLatin1String("[")).trimmed();
        if (const auto w = TextToInt(size.left(x)))
            v.Width = Saturate<std::uint16_t>(*w);
        if (const auto hv = TextToInt(h))
            v.Height = Saturate<std::uint16_t>(*hv);
    }

    QString i3 = item(3);
    if (i3.contains(QLatin1String("kb/s"))) {
        i3 = Before(i3, QLatin1String("kb/s")).trimmed();
        if (const auto b = TextToInt(i3)) {
            // Kept so it can be restored below; it may hold the estimate from the Duration line.
            const std::int32_t previous = v.Bitrate;
            if (*b > 0)
                v.Bitrate = *b;
            // MPEG-1 streams report their buffer limit (104857 kb/s), not a bit rate.
            if (*b > 9999 && v.Codec == QLatin1String("mpeg1video"))
                v.Bitrate = previous;
        }
    }
    // The frame rate comes from item 3 when it names fps or tbr, and item 4 overrides it. Item 5
    // is tried only while the rate is still 0.
    if (i3.contains(QLatin1String("tbr")) || i3.contains(QLatin1String("fps")))
        if (const auto fps = FrameRateOf(i3))
            v.FPS = *fps;
    if (const auto fps = FrameRateOf(item(4)))
        v.FPS = *fps;
    if (v.FPS == 0)
        if (const auto fps = FrameRateOf(item(5)))
            v.FPS = *fps;

    if (const auto bpp = ComputeBitsPerPixel(v.Bitrate, v.Width, v.Height, v.FPS))
        v.BitsPerPixel = *bpp;
    // Frames is seconds times frame rate: 90 s at 25 fps gives 2250.
    v.Frames = Saturate<std::uint32_t>(Round(vfi.Seconds * v.FPS));
}

void ParseAudioLine(const QString& line, const QStringList& items, TAudioStreamInfo& a)
{
    if (const auto idx = StreamIndexOf(line))
        a.StreamIndex = std::uint8_t(*idx);
    a.Exists = true;
    a.Codec = CodecItem(items.value(0), QLatin1String("Audio:"));
    // The first word of the codec, for example "aac" from "aac (LC)".
    a.CodecFF = Before(a.Codec, QLatin1String(" ")).trimmed();

    // Every item with "kb/s" is read, so the last one wins.
    for (const QString& it : items)
        if (it.contains(QLatin1String("kb/s")))
            if (const auto b = TextToInt(Before(it, QLatin1String("kb/s")).trimmed()))
                a.Bitrate = *b;

    if (items.size() > 3) { // the sample format: "s16" gives 16 bits, "fltp" nothing
        QString fmt = items[3];
        // "s32 (24 bit)" becomes "s32", then "32", giving 32.
        if (fmt.contains(QLatin1Char('(')))
            fmt = Before(fmt, QLatin1String("(")).trimmed();
        if (fmt.startsWith(QLatin1Char('s')))
            fmt.remove(0, 1);
        if (const auto bits = TextToInt(fmt))
            a.BitsPerSample = Saturate<std::uint8_t>(*bits);
    }

    // Only "stereo" or "mono" set the count. Other layouts leave Channels as it was, and a count
    // already set stops the loop at once.
    for (const QString& it : items) {
        if (a.Channels != 0)
            break;
        if (it == QLatin1String("stereo"))
            a.Channels = 2;
        else if (it == QLatin1String("mono"))
            a.Channels = 1;
    }
}

} // namespace

double TimeStrToSeconds(const QString& text)
{
    QString t = PointDecimals(text);
    // "00:01:30,5" becomes "00:01:30.5", which gives 0*3600 + 1*60 + 30.5 = 90.5.
    t.remove(QLatin1Char(' '));
    const qsizetype c1 = t.indexOf(QLatin1Char(':'));
    if (c1 < 0)
        return 0;
    const double h = TextToInt(t.left(c1)).value_or(0);
    const QString rest = t.mid(c1 + 1);
    const qsizetype c2 = rest.indexOf(QLatin1Char(':'));
    // With a single colon only the hours count: "2:30" gives 7200.
    if (c2 < 0)
        return h * 3600;
    const double m = TextToInt(rest.left(c2)).value_or(0);
    const double s = TextToNumber(rest.mid(c2 + 1)).value_or(0);
    return h * 3600 + m * 60 + s;
}

QStringList SplitStreamItems(const QString& line)
{
    QStringList items;
    int depth = 0;
    qsizetype from = 0;
    // depth counts open parentheses; an unmatched ")" never makes it negative.
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && depth > 0)
            --depth;
        else if (c == QLatin1Char(',') && depth == 0) {
            // Empty items between two commas are kept; only an empty text after the last comma is
            // dropped.
            items << line.mid(from, i - from).trimmed();
            from = i + 1;
        }
    }
    const QString last = line.mid(from).trimmed();
    if (!last.isEmpty())
        items << last;
    return items;
}

std::optional<int> StreamIndexOf(const QString& line)
{
    // In "Stream #0:1[0x2](eng): Audio: aac", the digits after "#0:" give 1.
    const qsizetype hash = line.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return std::nullopt;
    qsizetype i = hash + 1;
    while (i < line.size() && line[i].isDigit()) // the input number
        ++i;
    if (i >= line.size() || line[i] != QLatin1Char(':'))
        return std::nullopt;
    const qsizetype from = ++i;
    // Reading stops at the first non-digit, such as "[" or "(".
    while (i < line.size() && line[i] >= QLatin1Char('0') && line[i] <= QLatin1Char('9'))
        ++i;
    const auto idx = TextToInt(line.mid(from, i - from));
    if (!idx || *idx > 255) // the record keeps a byte
        return std::nullopt;
    return idx;
}

std::optional<double> FrameRateOf(QString item)
{
    // "29.97 fps" gives "29.97" and "25 tbr" gives "25".
    if (item.contains(QLatin1String("fps")))
        item = Before(item, QLatin1String("fps")).trimmed();
    if (item.contains(QLatin1String("tbr")))
        item = Before(item, QLatin1String("tbr")).trimmed();
    item.replace(QLatin1Char(','), QLatin1Char('.'));
    return TextToNumber(item);
}

void ParseFFmpegReport(const QStringList& lines, TVideoFileInfo& vfi)
{
    int used = 0;
    for (const QString& raw : lines) {
        // Trimming first lets indented report lines match.
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("Duration:")))
            ParseDurationLine(line, vfi);
        else if (line.startsWith(QLatin1String("Stream #")) && used < MaxStreamLines)
            vfi.StreamsStr[used++] = {true, line};
    }

    // Slots not filled with a line have StreamExists false and are skipped.
    for (const TSTreamInfoStr& s : vfi.StreamsStr) {
        if (!s.StreamExists)
            continue;
        const QStringList items = SplitStreamItems(s.Str1);
        const QString head = items.value(0);
        // A cover picture of a music file is listed as a video stream; it is no video to convert.
        if (head.contains(QLatin1String("Video:")) && !s.Str1.endsWith(QLatin1String("(attached pic)"))) {
            // The count saturates at 255. Streams past MaxVideoStreams are counted but get no
            // description.
            vfi.NumberOfVideoStreams = Saturate<std::uint8_t>(vfi.NumberOfVideoStreams + 1);
            if (vfi.NumberOfVideoStreams <= MaxVideoStreams)
                ParseVideoLine(s.Str1, items, vfi, vfi.VideoStreams[vfi.NumberOfVideoStreams - 1]);
        } else if (head.contains(QLatin1String("Audio:"))) {
            vfi.NumberOfAudioStreams = Saturate<std::uint8_t>(vfi.NumberOfAudioStreams + 1);
            if (vfi.NumberOfAudioStreams <= MaxAudioStreams)
                ParseAudioLine(s.Str1, items, vfi.AudioStreams[vfi.NumberOfAudioStreams - 1]);
        }
    }
}

void EstimateLoneVideoStreamSize(TVideoFileInfo& vfi)
{
    TVideoStreamInfo& v = vfi.VideoStreams[0];
    // This applies only to exactly one video stream with no size known yet.
    if (vfi.NumberOfVideoStreams != 1 || v.StreamSize >= 1)
        return;
    std::int64_t audio = 0;
    for (int i = 0; i < vfi.NumberOfAudioStreams && i < MaxAudioStreams; ++i)
        audio += vfi.AudioStreams[i].StreamSize;
    // Without audio sizes there is nothing to subtract; sizes beyond the file's would give a negative stream.
    if (audio <= 0 || audio >= vfi.FileSize)
        return;
    const std::int64_t size = vfi.FileSize - audio;
    v.StreamSize = size;
    v.StreamSizeStr = GetFileSizeStr(size);
    // For example, a 1000-byte file with 200 bytes of audio gives 800 bytes, which is 80 percent.
    v.StreamSizeInPercent = Saturate<std::uint8_t>(std::min<std::int64_t>(Round(size * 100.0 / vfi.FileSize), 100));
}

} // namespace crvn
