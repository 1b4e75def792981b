// The analysis from FFmpeg's input report: the parser on report text, and the full analysis of real files
// checked against ffprobe.

#include "core/appparams.h"
#include "core/notifier.h"
#include "encoder/conev.h"
#include "encoder/conrun.h"
#include "encoder/ffanalysis.h"
#include "media/mediainfolib.h"

#include "testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace crvn;
using namespace crvn::test;

namespace {

// Takes the record by value so a caller can seed it before parsing, and returns the filled copy.
TVideoFileInfo Parse(const QStringList& lines, TVideoFileInfo vfi = {})
{
    ParseFFmpegReport(lines, vfi);
    return vfi;
}

// What ffprobe says about a file.
struct Probe
{
    // Every field starts at zero, so a failed ffprobe run gives size 0, which the p.size > 0 check
    // in realFiles catches.
    double duration = 0;
    double start = 0;
    qint64 size = 0;
    QList<QJsonObject> video, audio;
};

// Asks ffprobe for JSON holding only the named entries. The format values arrive as JSON strings,
// hence toString() before each number conversion. Streams are split by codec_type in file order,
// so the k-th entry lines up with the analysis's k-th video or audio stream.
Probe RunProbe(const QString& file)
{
    QString out;
    const int rc = RunProgram(FFprobePath(),
                              {"-v", "error", "-show_entries",
                               "format=duration,size,start_time:stream=index,codec_name,codec_type,width,height,"
                               "r_frame_rate,channels,sample_rate,pix_fmt",
                               "-of", "json", file},
                              &out);
    Probe p;
    if (rc != 0)
        return p;
    const QJsonObject root = QJsonDocument::fromJson(out.toUtf8()).object();
    const QJsonObject format = root["format"].toObject();
    p.duration = format["duration"].toString().toDouble();
    p.start = format["start_time"].toString().toDouble();
    p.size = format["size"].toString().toLongLong();
    for (const QJsonValue s : root["streams"].toArray()) {
        const QJsonObject o = s.toObject();
        if (o["codec_type"] == "video")
            p.video << o;
        else if (o["codec_type"] == "audio")
            p.audio << o;
    }
    return p;
}

double Rational(const QString& r)
{
    // "30000/1001" gives about 29.97. Anything that is not two parts, or that has a zero
    // denominator, gives 0.
    const QStringList parts = r.split('/');
    return parts.size() == 2 && parts[1].toDouble() != 0 ? parts[0].toDouble() / parts[1].toDouble() : 0;
}

// Whether the library's codec text names FFmpeg's codec (the library may only know a FourCC such as "xvid").
bool SameCodec(const QString& libraryCodec, const QString& ffCodec)
{
    // One FFmpeg codec can map to several library names; mpeg4, for example, accepts "MPEG-4
    // Visual" or "xvid". Matching by prefix accepts any profile text after the name. A codec
    // missing from the table never matches.
    static const QMultiHash<QString, QString> names{
        {"h264", "AVC"},       {"vp8", "VP8"},        {"mpeg4", "MPEG-4 Visual"},
        {"mpeg4", "xvid"},     {"aac", "AAC"},        {"vorbis", "Vorbis"},
        {"mp3", "MPEG Audio"}, {"mp2", "MPEG Audio"}, {"mpeg2video", "MPEG Video - Version 2"}};
    for (const QString& n : names.values(ffCodec))
        if (libraryCodec.startsWith(n))
            return true;
    return false;
}

class RecordingNotifier : public Notifier
{
public:
    // Keeps every message text so withoutLibrary can prove that a missing library posts nothing.
    void Notify(MessageKind, const QString& text) override { messages << text; }
    QStringList messages;
};

} // namespace

class TestFFAnalysis : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void timeStrToSeconds_data();
    void timeStrToSeconds();
    void durationLine_data();
    void durationLine();
    void splitItems_data();
    void splitItems();
    void videoLine_data();
    void videoLine();
    void audioLine_data();
    void audioLine();
    void onlyRealReportLinesCount();
    void echoedNameIsNoReport_data();
    void echoedNameIsNoReport();
    void nameWithLineBreaks();
    void capacities();
    void attachedPictureIsNoVideo();
    void loneVideoSize_data();
    void loneVideoSize();

    void realFiles_data();
    void realFiles();
    void notMediaFiles();
    void withoutLibrary();
    void missingInputs();
    void coverArtFiles();
    void startOffsetKeepsLength();
    void severalFilesInOneRun_data();
    void severalFilesInOneRun();

private:
    QTemporaryDir m_dir;
    // Builds the path of a fixture in the folder that initTestCase fills and that lasts for the
    // whole class.
    QString File(const QString& name) const { return m_dir.filePath(name); }
};

void TestFFAnalysis::initTestCase()
{
    // Unlike the export cases, this class fails instead of skipping when ffmpeg or ffprobe is
    // missing. The library must load too, because realFiles compares its fields.
    QVERIFY(!FFmpegPath().isEmpty() && !FFprobePath().isEmpty());
    InitAppParams(AppParams);
    LocateMediaInfoDll(AppParams);
    QVERIFY(LoadMediaInfoLibrary(AppParams.MediaInfoDll));

    // The fixtures are made once for all cases. severalFilesInOneRun adds its extra copies to the
    // same folder.
    QVERIFY(!MakeAnalysisFixtures(m_dir.path(), 1.0).isEmpty());
}

void TestFFAnalysis::timeStrToSeconds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("seconds");
    // Worked: "00:01:30.50" is 0*3600 + 1*60 + 30.5 = 90.5, and "2:02:03" is 7200 + 120 + 3 =
    // 7323.
    QTest::newRow("clock") << "00:01:30.50" << 90.5;
    QTest::newRow("comma") << "00:01:30,50" << 90.5;
    QTest::newRow("hours") << "2:02:03" << 7323.0;
    QTest::newRow("blanks") << " 00 : 00 : 05.5 " << 5.5;
    // "N/A" gives 0. "3:" gives 10800, because missing parts count as zero.
    QTest::newRow("N/A") << "N/A" << 0.0;
    QTest::newRow("hours only") << "3:" << 10800.0;
    // Unreadable parts count as 0, so only "01" counts: 60 s. Text with no colon gives 0 even
    // though "90" is a number.
    QTest::newRow("bad parts count 0") << "x:01:zz" << 60.0;
    QTest::newRow("no colon") << "90" << 0.0;
}

void TestFFAnalysis::timeStrToSeconds()
{
    QFETCH(QString, text);
    QFETCH(double, seconds);
    QCOMPARE(TimeStrToSeconds(text), seconds);
}

void TestFFAnalysis::durationLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("durationStr");
    QTest::addColumn<double>("duration");
    QTest::addColumn<uint>("start");
    QTest::addColumn<uint>("seconds");
    QTest::addColumn<int>("estimate");
    // Start is rounded to whole seconds (1.5 to 2), Seconds is the length rounded (90.5 to 90) and
    // the start is not subtracted, and the estimate is the total bit rate less 60: 1160 to 1100.
    QTest::newRow("start 1.5") << "  Duration: 00:01:30.50, start: 1.500000, bitrate: 1160 kb/s"
                               << "00:01:30.50" << 90500.0 << 2u << 90u << 1100;
    QTest::newRow("N/A") << "  Duration: N/A, start: 0.000000, bitrate: N/A"
                         << "N/A" << 0.0 << 0u << 0u << 0;
    // Totals up to 100 kb/s are kept as they are; from 101 the 60 is subtracted, so 101 becomes
    // 41.
    QTest::newRow("90 kb/s kept") << "Duration: 00:00:10.00, start: 0.000000, bitrate: 90 kb/s"
                                  << "00:00:10.00" << 10000.0 << 0u << 10u << 90;
    QTest::newRow("100 kb/s kept") << "Duration: 00:00:10.00, start: 0.000000, bitrate: 100 kb/s"
                                   << "00:00:10.00" << 10000.0 << 0u << 10u << 100;
    QTest::newRow("101 kb/s less 60") << "Duration: 00:00:10.00, start: 0.000000, bitrate: 101 kb/s"
                                      << "00:00:10.00" << 10000.0 << 0u << 10u << 41;
    // A start past the length leaves the length alone: 2.5 rounds to 2 and Seconds stays 1.
    QTest::newRow("start beyond length") << "Duration: 00:00:01.00, start: 2.500000, bitrate: 50 kb/s"
                                         << "00:00:01.00" << 1000.0 << 2u << 1u << 50;
    // 1.43 rounds down to 1, 400 less 60 gives 340, and in the next row a negative start becomes
    // 0.
    QTest::newRow("TS start 1.43") << "Duration: 00:00:02.00, start: 1.430000, bitrate: 400 kb/s"
                                   << "00:00:02.00" << 2000.0 << 1u << 2u << 340;
    QTest::newRow("negative start") << "Duration: 00:00:05.00, start: -0.021000, bitrate: 200 kb/s"
                                    << "00:00:05.00" << 5000.0 << 0u << 5u << 140;
    // Halves round to even, so 2.5 gives 2 and 90.5 above gives 90.
    QTest::newRow("no start, half even") << "Duration: 00:00:02.50, bitrate: 300 kb/s"
                                         << "00:00:02.50" << 2500.0 << 0u << 2u << 240;
    // 1e300 s becomes 1e303 ms in Duration, while Seconds saturates at the largest 32-bit unsigned
    // value.
    QTest::newRow("absurd seconds") << "Duration: 00:00:1e300, start: 0.000000, bitrate: 50 kb/s"
                                    << "00:00:1e300" << 1e303 << 0u << 4294967295u << 50;
    // Without a comma after the time, nothing at all is taken from the line.
    QTest::newRow("no comma") << "Duration: 00:00:02.50"
                              << "" << 0.0 << 0u << 0u << 0;
}

void TestFFAnalysis::durationLine()
{
    QFETCH(QString, line);
    QFETCH(QString, durationStr);
    QFETCH(double, duration);
    QFETCH(uint, start);
    QFETCH(uint, seconds);
    QFETCH(int, estimate);
    // No stream line follows, yet VideoStreams[0].Bitrate must hold the estimate. The estimate is
    // therefore stored before any video stream is seen.
    const TVideoFileInfo vfi = Parse({QStringLiteral("Input #0, mov,mp4, from 'x.mp4':"), line});
    QCOMPARE(vfi.DurationStr, durationStr);
    QCOMPARE(vfi.Duration, duration);
    QCOMPARE(vfi.Start, start);
    QCOMPARE(vfi.Seconds, seconds);
    QCOMPARE(vfi.VideoStreams[0].Bitrate, estimate);
}

void TestFFAnalysis::splitItems_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("items");
    // Items are split on commas at parenthesis depth zero and trimmed.
    QTest::newRow("plain") << "vp8, yuv420p, 640x360" << QStringList{"vp8", "yuv420p", "640x360"};
    QTest::newRow("commas in parentheses")
        << "Video: h264 (High), yuv420p(tv, bt709, progressive), 1920x1080 [SAR 1:1 DAR 16:9], 25 fps"
        << QStringList{"Video: h264 (High)", "yuv420p(tv, bt709, progressive)", "1920x1080 [SAR 1:1 DAR 16:9]",
                       "25 fps"};
    // Depth is counted, so the comma inside the inner pair and the one after "c" both stay in the
    // first item.
    QTest::newRow("nested") << "a (b, (c, d)), e" << QStringList{"a (b, (c, d))", "e"};
    // An empty item between two commas is kept, but an empty last item is dropped, and an empty
    // line gives no items.
    QTest::newRow("empty middle kept, empty end dropped") << "a,, b ," << QStringList{"a", "", "b"};
    // A stray ")" does not push the depth below zero, so the comma after it still splits.
    QTest::newRow("stray closing parenthesis") << "a), b" << QStringList{"a)", "b"};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestFFAnalysis::splitItems()
{
    QFETCH(QString, line);
    QFETCH(QStringList, items);
    QCOMPARE(SplitStreamItems(line), items);
}

void TestFFAnalysis::videoLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("pixelFormat");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("bitrate");
    QTest::addColumn<double>("fps");
    QTest::addColumn<int>("index");
    // Every row starts from an estimate of 500 kb/s and a playing time of 10 s.
    QTest::newRow("h264, FFmpeg 5 pixel format")
        << "Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(tv, bt709, progressive), "
           "1920x1080 [SAR 1:1 DAR 16:9], 4500 kb/s, 29.97 fps, 29.97 tbr, 30k tbn (default)"
        << "h264 (High) (avc1 / 0x31637661)"
        << "yuv420p(tv, bt709, progressive)" << 1920 << 1080 << 4500 << 29.97 << 0;
    QTest::newRow("vp8 without bit rate")
        << "Stream #0:0: Video: vp8, yuv420p, 640x360, SAR 1:1 DAR 16:9, 30 fps, 30 tbr, 1k tbn"
        << "vp8"
        << "yuv420p" << 640 << 360 << 500 << 30.0 << 0;
    // For mpeg1video, 104857 kb/s is ignored and the estimate of 500 stays. The h264 row and the
    // 9999 kb/s mpeg1video row show the same figure counted elsewhere.
    QTest::newRow("mpeg1video buffer size ignored")
        << "Stream #0:0[0x1e0]: Video: mpeg1video, yuv420p(tv, progressive), 352x288 [SAR 1:1 DAR 11:9], "
           "104857 kb/s, 25 fps, 25 tbr, 90k tbn"
        << "mpeg1video"
        << "yuv420p(tv, progressive)" << 352 << 288 << 500 << 25.0 << 0;
    QTest::newRow("h264 104857 kb/s taken") << "Stream #0:1: Video: h264, yuv420p, 352x288, 104857 kb/s, 25 fps"
                                            << "h264"
                                            << "yuv420p" << 352 << 288 << 104857 << 25.0 << 1;
    QTest::newRow("mpeg1video 9999 kb/s taken") << "Stream #0:0: Video: mpeg1video, yuv420p, 352x288, 9999 kb/s, 25 fps"
                                                << "mpeg1video"
                                                << "yuv420p" << 352 << 288 << 9999 << 25.0 << 0;
    // With no "fps" item the frame rate is read from the third item's tbr; the next row takes it
    // from the fifth item when nothing earlier gave one. With neither present, as in the last row,
    // FPS stays 0.
    QTest::newRow("frame rate in item 3")
        << "Stream #0:0: Video: rawvideo (I420 / 0x30323449), yuv420p, 320x240, 25 tbr, 25 tbn"
        << "rawvideo (I420 / 0x30323449)"
        << "yuv420p" << 320 << 240 << 500 << 25.0 << 0;
    QTest::newRow("frame rate from item 5 when none before")
        << "Stream #0:0: Video: h264, yuv420p, 320x240, 800 kb/s, 1k tbn, 23.98 tbr"
        << "h264"
        << "yuv420p" << 320 << 240 << 800 << 23.98 << 0;
    QTest::newRow("index of two digits") << "Stream #0:12(eng): Video: h264, yuv420p, 320x240 [SAR 1:1 DAR 4:3]"
                                         << "h264"
                                         << "yuv420p" << 320 << 240 << 500 << 0.0 << 12;
}

void TestFFAnalysis::videoLine()
{
    QFETCH(QString, line);
    QFETCH(QString, codec);
    QFETCH(QString, pixelFormat);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, bitrate);
    QFETCH(double, fps);
    QFETCH(int, index);
    // The 560 kb/s total less 60 gives the 500 kb/s estimate that rows without their own bit rate
    // expect.
    const TVideoFileInfo vfi = Parse({"  Duration: 00:00:10.00, start: 0.000000, bitrate: 560 kb/s", "  " + line});
    QCOMPARE(vfi.NumberOfVideoStreams, 1);
    const TVideoStreamInfo& v = vfi.VideoStreams[0];
    QVERIFY(v.Exists);
    QCOMPARE(v.Codec, codec);
    QCOMPARE(v.PixelFormat, pixelFormat);
    QCOMPARE(int(v.Width), width);
    QCOMPARE(int(v.Height), height);
    QCOMPARE(v.Bitrate, bitrate);
    QCOMPARE(v.FPS, fps);
    QCOMPARE(int(v.StreamIndex), index);
    // Frames is the 10 s length times the frame rate, rounded: 29.97 gives 299.7, stored as 300.
    QCOMPARE(v.Frames, quint32(qRound(10 * fps)));
    if (fps > 0)
        QCOMPARE(v.BitsPerPixel, bitrate * 1000.0 / (width * height * fps));
    // StreamsStr keeps the stream line with its leading blanks trimmed.
    QCOMPARE(vfi.StreamsStr[0].Str1, line);
}

void TestFFAnalysis::audioLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("codecFF");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bitrate");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("index");
    // Codec keeps the whole first item, while CodecFF is only its first word.
    QTest::newRow("aac items") << "Stream #0:1: Audio: aac (LC), 44100 Hz, stereo, fltp, 128 kb/s (default)"
                               << "aac (LC)"
                               << "aac" << 2 << 128 << 0 << 1;
    // Depth comes from the sample format: s16 gives 16 and "s32 (24 bit)" gives 32, while fltp and
    // s16p give 0.
    QTest::newRow("pcm with tag") << "Stream #0:1[0x2](eng): Audio: pcm_s16le ([1][0][0][0] / 0x0001), 48000 Hz, "
                                     "mono, s16, 768 kb/s"
                                  << "pcm_s16le ([1][0][0][0] / 0x0001)"
                                  << "pcm_s16le" << 1 << 768 << 16 << 1;
    // Only "mono" (1) and "stereo" (2) set Channels, so 5.1(side) leaves 0. A missing kb/s item
    // leaves Bitrate at 0.
    QTest::newRow("24 bit flac, 5.1") << "Stream #0:0: Audio: flac, 96000 Hz, 5.1(side), s32 (24 bit)"
                                      << "flac"
                                      << "flac" << 0 << 0 << 32 << 0;
    QTest::newRow("planar s16 gives no depth") << "Stream #0:2: Audio: mp2, 44100 Hz, stereo, s16p, 192 kb/s"
                                               << "mp2"
                                               << "mp2" << 2 << 192 << 0 << 2;
    QTest::newRow("index of two digits") << "Stream #0:12(ger): Audio: vorbis, 44100 Hz, mono, fltp"
                                         << "vorbis"
                                         << "vorbis" << 1 << 0 << 0 << 12;
}

void TestFFAnalysis::audioLine()
{
    QFETCH(QString, line);
    QFETCH(QString, codec);
    QFETCH(QString, codecFF);
    QFETCH(int, channels);
    QFETCH(int, bitrate);
    QFETCH(int, bits);
    QFETCH(int, index);
    // No Duration line is given, so the stream values come from the stream line alone.
    const TVideoFileInfo vfi = Parse({"    " + line});
    QCOMPARE(vfi.NumberOfAudioStreams, 1);
    const TAudioStreamInfo& a = vfi.AudioStreams[0];
    QVERIFY(a.Exists);
    QCOMPARE(a.Codec, codec);
    QCOMPARE(a.CodecFF, codecFF);
    QCOMPARE(int(a.Channels), channels);
    QCOMPARE(a.Bitrate, bitrate);
    QCOMPARE(int(a.BitsPerSample), bits);
    QCOMPARE(int(a.StreamIndex), index);
    QCOMPARE(a.SamplingRate, 0); // the report's rate is left to the library
}

void TestFFAnalysis::onlyRealReportLinesCount()
{
    // Tags and the file name hold the key words; only the report's own lines count.
    const TVideoFileInfo vfi = Parse({
        "Input #0, matroska,webm, from '/tmp/Stream #0:5 Duration: 99, x.mkv':",
        "  Metadata:",
        "    title           : Stream #0:9: Video: h264, yuv420p, 9999x9999, 99999 kb/s",
        "    comment         : Duration: 10:00:00.00, start: 0.000000, bitrate: 9999 kb/s",
        "  Duration: 00:00:01.00, start: 0.000000, bitrate: 153 kb/s",
        "  Stream #0:0: Video: vp8, yuv420p(tv, progressive), 320x240, SAR 1:1 DAR 4:3, 25 fps, 25 tbr, 1k tbn",
        "    Metadata:",
        "      title           : Stream #0:1: Audio: aac, 48000 Hz, stereo",
        "                      : Stream #0:2: Audio: aac, 48000 Hz, stereo",
        "Guessed Channel Layout for Input Stream #0.1 : mono",
        "  Stream #0:1: Audio: vorbis, 44100 Hz, mono, fltp",
        "At least one output file must be specified",
    });
    // The file name, both metadata values and the ": Stream" continuation all hold key words, yet
    // only the indented report lines set the length.
    QCOMPARE(vfi.DurationStr, "00:00:01.00");
    QCOMPARE(vfi.Seconds, 1u);
    QCOMPARE(vfi.NumberOfVideoStreams, 1);
    QCOMPARE(vfi.NumberOfAudioStreams, 1);
    QCOMPARE(vfi.VideoStreams[0].Width, 320);
    // 153 kb/s less 60 gives 93; the 9999 kb/s in the metadata is ignored.
    QCOMPARE(vfi.VideoStreams[0].Bitrate, 93);
    QCOMPARE(vfi.AudioStreams[0].Channels, 1);
    // The "Guessed Channel Layout" line is not a stream line, so only the real video and vorbis
    // lines fill StreamsStr, leaving slot 2 empty.
    QVERIFY(vfi.StreamsStr[1].StreamExists && !vfi.StreamsStr[2].StreamExists);
}

void TestFFAnalysis::echoedNameIsNoReport_data()
{
    // The report's own lines around the echoed name, as the runner splits them.
    const QString fake = QStringLiteral("  Stream #0:5: Video: h264, yuv420p, 7680x4320, 60 fps, 60 tbr");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("echo");
    // Each row lists the lines FFmpeg prints for an input whose name holds line breaks. The pieces
    // of the name must not count as report lines.
    QTest::newRow("LF") << "/v/nl\n" + fake + "\n.mp4"
                        << QStringList{"Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '/v/nl", fake, ".mp4':"};
    QTest::newRow("CR LF, fake duration")
        << "/v/a\r\n  Duration: 09:00:00.00, start: 0.000000, bitrate: 9 kb/s\r\n" + fake + "\r\nb.mp4"
        << QStringList{"Input #0, mov, from '/v/a", "  Duration: 09:00:00.00, start: 0.000000, bitrate: 9 kb/s", fake,
                       "b.mp4':"};
    // Text after a CR redraws the line: the "Input #0" line itself is gone.
    QTest::newRow("CR redraws") << "/v/x\r" + fake + "\n.mp4" << QStringList{fake, ".mp4':"};
    QTest::newRow("ends with LF") << "/v/x\n" + fake + "\n" << QStringList{"Input #0, avi, from '/v/x", fake, "':"};
    // The echoed piece is identical to the real report's first stream line, and it still must not
    // be counted twice.
    QTest::newRow("the real line's twin")
        << "/v/x\n  Stream #0:0: Video: h264, yuv420p, 320x240, 25 fps\n.mp4"
        << QStringList{"Input #0, avi, from '/v/x", "  Stream #0:0: Video: h264, yuv420p, 320x240, 25 fps", ".mp4':"};
}

void TestFFAnalysis::echoedNameIsNoReport()
{
    QFETCH(QString, name);
    QFETCH(QStringList, echo);
    const QStringList report{"  Duration: 00:00:01.00, start: 0.000000, bitrate: 300 kb/s",
                             "  Stream #0:0: Video: h264, yuv420p, 320x240, 25 fps",
                             "  Stream #0:1: Audio: aac, 44100 Hz, mono, fltp"};
    const QStringList lines = QStringList{"ffmpeg version 5.1"} + echo + QStringList{"  Metadata:"} + report;
    TVideoFileInfo vfi;
    vfi.FileName = name;
    // Parsing with the echo must give the same record as parsing the bare report and then setting
    // FileName, field for field.
    ParseFFmpegReport(lines, vfi);
    TVideoFileInfo plain;
    ParseFFmpegReport(report, plain);
    plain.FileName = name;
    QCOMPARE(vfi, plain);
    QCOMPARE(vfi.NumberOfVideoStreams, 1);
    QCOMPARE(vfi.VideoStreams[0].StreamIndex, 0);
    QCOMPARE(vfi.Seconds, 1u);
    // The name FFmpeg was given may be longer than the record's (an absolute path for a relative one).
    TVideoFileInfo relative;
    // mid(3) drops "/v/", leaving a suffix of the name FFmpeg printed, and the echo must still be
    // recognized.
    relative.FileName = name.mid(3);
    ParseFFmpegReport(lines, relative);
    relative.FileName = name;
    QCOMPARE(relative, plain);
}

void TestFFAnalysis::nameWithLineBreaks()
{
    // The whole analysis of a real file whose name fakes a second, 8K video stream.
    const QString name = m_dir.filePath(QStringLiteral(
        "nl\n  Stream #0:5: Video: h264, yuv420p, 7680x4320, 60 fps, 60 tbr\n  Duration: 09:00:00.00, x\n.mp4"));
    QVERIFY(QFile::copy(File("h264_aac.mp4"), name));
    // The same checks as echoedNameIsNoReport, now through the whole analysis with ffmpeg really
    // run on the copy.
    const TVideoFileInfo vfi = GetVideoFileInfo(name, FFmpegPath());
    const TVideoFileInfo plain = GetVideoFileInfo(File("h264_aac.mp4"), FFmpegPath());
    QCOMPARE(vfi.NumberOfVideoStreams, 1);
    QCOMPARE(vfi.VideoStreams[0].StreamIndex, 0);
    QCOMPARE(vfi.VideoStreams[0].Width, 320);
    QCOMPARE(vfi.VideoStreams[0].FPS, 25.0);
    QCOMPARE(vfi.DurationStr, plain.DurationStr);
    // The copy and the original report the same stream lines, so neither the fake 8K stream nor
    // the 9-hour length appears.
    QCOMPARE(vfi.StreamsStr, plain.StreamsStr);
}

void TestFFAnalysis::attachedPictureIsNoVideo()
{
    const TVideoFileInfo vfi = Parse({
        "Input #0, mp3, from 'song.mp3':",
        "  Duration: 00:00:02.04, start: 0.025057, bitrate: 67 kb/s",
        "  Stream #0:0: Audio: mp3, 44100 Hz, mono, fltp, 64 kb/s",
        "  Stream #0:1: Video: png, rgb24(pc), 64x64 [SAR 1:1 DAR 1:1], 90k tbr, 90k tbn (attached pic)",
        "  Stream #0:2: Video: h264, yuv420p, 320x240, 25 fps, 25 tbr, 12800 tbn",
    });
    // The png cover marked "(attached pic)" is not counted, so the h264 stream, at index 2 in the
    // file, becomes video stream 0.
    QCOMPARE(vfi.NumberOfVideoStreams, 1);
    QCOMPARE(vfi.VideoStreams[0].Codec, "h264");
    QCOMPARE(int(vfi.VideoStreams[0].StreamIndex), 2);
    QCOMPARE(vfi.NumberOfAudioStreams, 1);
    // The report's stream list still shows it.
    QVERIFY(vfi.StreamsStr[1].Str1.endsWith("(attached pic)"));
}

void TestFFAnalysis::capacities()
{
    // 12 video and 58 audio stream lines: 64 lines are kept, 10 video and 48 audio streams described.
    QStringList lines{"  Duration: 00:00:02.00, start: 0.000000, bitrate: 500 kb/s"};
    for (int i = 0; i < 70; ++i)
        lines << (i < 12 ? QStringLiteral("  Stream #0:%1: Video: h264, yuv420p, %2x240, 25 fps").arg(i).arg(100 + i)
                         : QStringLiteral("  Stream #0:%1: Audio: aac, 44100 Hz, stereo, fltp").arg(i));
    const TVideoFileInfo vfi = Parse(lines);
    QVERIFY(vfi.StreamsStr[63].StreamExists);
    QCOMPARE(vfi.StreamsStr[63].Str1, "Stream #0:63: Audio: aac, 44100 Hz, stereo, fltp");
    QCOMPARE(vfi.NumberOfVideoStreams, 12);
    // Stream 9 is the tenth video line, built with width 100 + 9 = 109.
    QCOMPARE(vfi.VideoStreams[9].Width, 109);
    QCOMPARE(vfi.VideoStreams[9].StreamIndex, 9);
    QCOMPARE(vfi.NumberOfAudioStreams, 52);
    QCOMPARE(vfi.AudioStreams[0].StreamIndex, 12);
    // Audio slot 47 is the 48th audio line, at stream index 12 + 47 = 59.
    QCOMPARE(vfi.AudioStreams[47].StreamIndex, 59);
}

void TestFFAnalysis::loneVideoSize_data()
{
    QTest::addColumn<int>("videos");
    QTest::addColumn<qint64>("videoSize");
    QTest::addColumn<qint64>("audioSize");
    QTest::addColumn<qint64>("expectedSize");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<int>("percent");
    const qint64 M = 1000000;
    // With a 10,000,000-byte file and two 1,000,000-byte audio streams, the video gets 8,000,000
    // bytes. That is 8,000,000 / 1,048,576, about 7.63 MB, and 80 % of the file.
    QTest::newRow("file less two audio streams") << 1 << qint64(0) << M << 8 * M << "7.63 MB" << 80;
    // A size already taken from the library is kept as it stands, text and percent included.
    QTest::newRow("library size kept") << 1 << qint64(5) << M << qint64(5) << "lib" << 1;
    // No estimate is made with two video streams, when audio sizes are missing, or when the audio
    // sum is larger than the file (2 * 6,000,000 > 10,000,000).
    QTest::newRow("two video streams") << 2 << qint64(0) << M << qint64(0) << "" << 0;
    QTest::newRow("no audio sizes") << 1 << qint64(0) << qint64(0) << qint64(0) << "" << 0;
    QTest::newRow("audio beyond the file") << 1 << qint64(0) << 6 * M << qint64(0) << "" << 0;
    // A statistics tag can claim any size: two such streams would wrap the sum.
    QTest::newRow("sum beyond 64 bits") << 1 << qint64(0) << std::numeric_limits<qint64>::max() << qint64(0) << "" << 0;
}

void TestFFAnalysis::loneVideoSize()
{
    QFETCH(int, videos);
    QFETCH(qint64, videoSize);
    QFETCH(qint64, audioSize);
    QFETCH(qint64, expectedSize);
    QFETCH(QString, expectedText);
    QFETCH(int, percent);
    TVideoFileInfo vfi;
    vfi.FileSize = 10000000;
    vfi.NumberOfVideoStreams = quint8(videos);
    vfi.NumberOfAudioStreams = 2;
    vfi.VideoStreams[0].StreamSize = videoSize;
    if (videoSize > 0) {
        vfi.VideoStreams[0].StreamSizeStr = QStringLiteral("lib");
        vfi.VideoStreams[0].StreamSizeInPercent = 1;
    }
    vfi.AudioStreams[0].StreamSize = audioSize;
    vfi.AudioStreams[1].StreamSize = audioSize;
    // Were this slot summed too, the first row would give 7,999,001 bytes instead of 8,000,000.
    vfi.AudioStreams[2].StreamSize = 999; // beyond the counted streams
    EstimateLoneVideoStreamSize(vfi);
    QCOMPARE(vfi.VideoStreams[0].StreamSize, expectedSize);
    QCOMPARE(vfi.VideoStreams[0].StreamSizeStr, expectedText);
    QCOMPARE(int(vfi.VideoStreams[0].StreamSizeInPercent), percent);
}

void TestFFAnalysis::realFiles_data()
{
    QTest::addColumn<QString>("name");
    for (const char* n : {"h264_aac.mp4", "vp8_vorbis.webm", "two_languages.mkv", "xvid_mp3.avi", "interlaced.ts",
                          "audio_only.mp3", "wide_853x480.mp4", "twelve_audio.mkv"})
        QTest::newRow(n) << QString::fromLatin1(n);
}

void TestFFAnalysis::realFiles()
{
    QFETCH(QString, name);
    const QString file = File(name);
    const Probe p = RunProbe(file);
    QVERIFY(p.size > 0);
    const TVideoFileInfo vfi = GetVideoFileInfo(file, FFmpegPath());

    QCOMPARE(vfi.FileName, file);
    QCOMPARE(vfi.FileSize, p.size);
    // Duration is in milliseconds and ffprobe gives seconds. The report's two decimals, plus
    // rounding, allow 0.0101 s of difference.
    QVERIFY2(qAbs(vfi.Duration / 1000 - p.duration) <= 0.0101, qPrintable(vfi.DurationStr));
    // The expected start is ffprobe's start rounded, with a negative value clamped to 0.
    QCOMPARE(vfi.Start, quint32(qMax<qint64>(0, qRound64(p.start))));
    // Seconds is whole, so it may differ from the exact length by up to half a second.
    QVERIFY(qAbs(vfi.Seconds - p.duration) <= 0.51);
    QVERIFY(!vfi.Format.isEmpty() && !vfi.MediaInfoFull.isEmpty());

    QCOMPARE(int(vfi.NumberOfVideoStreams), p.video.size());
    for (int k = 0; k < p.video.size(); ++k) {
        const QJsonObject s = p.video[k];
        const TVideoStreamInfo& v = vfi.VideoStreams[k];
        QCOMPARE(int(v.StreamIndex), s["index"].toInt());
        QVERIFY2(SameCodec(v.Codec, s["codec_name"].toString()), qPrintable(v.Codec));
        QCOMPARE(int(v.Width), s["width"].toInt());
        QCOMPARE(int(v.Height), s["height"].toInt());
        QVERIFY(qAbs(v.FPS - Rational(s["r_frame_rate"].toString())) < 0.01);
        QVERIFY2(v.PixelFormat.startsWith(s["pix_fmt"].toString()), qPrintable(v.PixelFormat));
        // A size estimated or read for any video stream must be non-negative, with a percentage of
        // at most 100.
        QVERIFY(v.StreamSize >= 0 && v.StreamSizeInPercent <= 100);
    }
    QCOMPARE(int(vfi.NumberOfAudioStreams), p.audio.size());
    for (int k = 0; k < p.audio.size(); ++k) {
        const QJsonObject s = p.audio[k];
        const TAudioStreamInfo& a = vfi.AudioStreams[k];
        QCOMPARE(int(a.StreamIndex), s["index"].toInt());
        QCOMPARE(a.CodecFF, s["codec_name"].toString());
        QVERIFY2(SameCodec(a.Codec, a.CodecFF), qPrintable(a.Codec));
        QCOMPARE(int(a.Channels), s["channels"].toInt());
        // The sampling rate comes from the library, since the report's rate is not used. It is
        // compared as text with ffprobe's string.
        QCOMPARE(QString::number(a.SamplingRate), s["sample_rate"].toString());
    }

    if (name == "two_languages.mkv") {
        QCOMPARE(vfi.AudioStreams[0].Language, "English");
        QCOMPARE(vfi.AudioStreams[1].Language, "German");
    } else if (name == "interlaced.ts") {
        QCOMPARE(vfi.VideoStreams[0].ScanType, "Interlaced");
        // The library gives no video size here: the file less the audio stream.
        QCOMPARE(vfi.VideoStreams[0].StreamSize, vfi.FileSize - vfi.AudioStreams[0].StreamSize);
        QVERIFY(vfi.VideoStreams[0].StreamSizeInPercent > 0);
    } else if (name == "wide_853x480.mp4") {
        QCOMPARE(vfi.VideoStreams[0].DARStr, "16:9");
    } else if (name == "twelve_audio.mkv") {
        QCOMPARE(vfi.NumberOfDataStreams, 13);
        QCOMPARE(vfi.AudioStreams[11].StreamIndex, 12); // "-map 0:12" must reach the last stream
    }
}

void TestFFAnalysis::notMediaFiles()
{
    // FFmpeg finds nothing in them; the library step still runs on the text file but finds no streams.
    for (const char* n : {"empty.mp4", "notes.avi"}) {
        // Both files exist, so FileSize is still read even though no length or stream comes back.
        const TVideoFileInfo vfi = GetVideoFileInfo(File(n), FFmpegPath());
        QCOMPARE(vfi.FileName, File(n));
        QCOMPARE(vfi.FileSize, QFileInfo(File(n)).size());
        QVERIFY(vfi.DurationStr.isEmpty() && vfi.Duration == 0 && vfi.Seconds == 0);
        QCOMPARE(vfi.NumberOfVideoStreams, 0);
        QCOMPARE(vfi.NumberOfAudioStreams, 0);
        QVERIFY(!vfi.StreamsStr[0].StreamExists);
    }
}

void TestFFAnalysis::withoutLibrary()
{
    // The path of the library is pointed at a file that does not exist. The real path and the
    // notifier are restored before any check, so a failing check cannot leave them broken for
    // later cases.
    RecordingNotifier notifier;
    SetNotifier(&notifier);
    const QString lib = AppParams.MediaInfoDll;
    AppParams.MediaInfoDll = File("no/libmediainfo.so.0");
    const TVideoFileInfo vfi = GetVideoFileInfo(File("h264_aac.mp4"), FFmpegPath());
    AppParams.MediaInfoDll = lib;
    SetNotifier(nullptr);

    QVERIFY(notifier.messages.isEmpty());
    QVERIFY(vfi.MediaInfoFull.isEmpty() && vfi.Format.isEmpty());
    QCOMPARE(vfi.DurationStr, "00:00:01.00");
    QCOMPARE(vfi.NumberOfVideoStreams, 1);
    QCOMPARE(vfi.NumberOfAudioStreams, 1);
    const TVideoStreamInfo& v = vfi.VideoStreams[0];
    QVERIFY(v.Codec.startsWith("h264 ("));
    QCOMPARE(v.Width, 320);
    QCOMPARE(v.FPS, 25.0);
    // 25 frames is 1 s at 25 fps, with the frame count found without the library.
    QCOMPARE(v.Frames, 25u);
    QVERIFY(v.Bitrate > 0);
    const TAudioStreamInfo& a = vfi.AudioStreams[0];
    QCOMPARE(a.CodecFF, "aac");
    QCOMPARE(a.Channels, 1);
    QCOMPARE(a.StreamIndex, 1);
    // Without the library, SamplingRate and the library texts stay empty or zero, while everything
    // from the report is still filled.
    QCOMPARE(a.SamplingRate, 0);
}

void TestFFAnalysis::missingInputs()
{
    const TVideoFileInfo noFile = GetVideoFileInfo(File("missing.mp4"), FFmpegPath());
    QCOMPARE(noFile.FileName, File("missing.mp4"));
    QCOMPARE(noFile.FileSize, 0);
    TVideoFileInfo expected;
    expected.FileName = noFile.FileName;
    // A missing file gives a default record except for FileName; even FileSize stays 0.
    QVERIFY(noFile == expected);

    // Without FFmpeg not even the library runs.
    const TVideoFileInfo noFFmpeg = GetVideoFileInfo(File("h264_aac.mp4"), File("no/ffmpeg"));
    QCOMPARE(noFFmpeg.FileSize, QFileInfo(File("h264_aac.mp4")).size());
    QVERIFY(noFFmpeg.MediaInfoFull.isEmpty() && noFFmpeg.NumberOfVideoStreams == 0);

    // A name that looks like an option or a protocol is still read as the file.
    const QString odd = File("-i concat:x.mp4");
    QVERIFY(QFile::copy(File("h264_aac.mp4"), odd));
    const TVideoFileInfo oddInfo = GetVideoFileInfo(odd, FFmpegPath());
    // The name begins with "-i" and holds "concat:", yet the copy is still analysed as an ordinary
    // file.
    QCOMPARE(oddInfo.NumberOfVideoStreams, 1);
    QCOMPARE(oddInfo.DurationStr, "00:00:01.00");
}

void TestFFAnalysis::coverArtFiles()
{
    const QString cover = File("cover.png");
    // A one-frame 64x64 png is used as the cover that both audio files embed.
    QVERIFY(RunProgram(FFmpegPath(), {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                      "testsrc=size=64x64:rate=1", "-frames:v", "1", cover}) == 0);
    for (const char* name : {"cover.mp3", "cover.m4a"}) {
        const QString f = File(name);
        // Each file maps a 2-second sine and the png, marked attached_pic, so FFmpeg lists the
        // picture as a video stream.
        QVERIFY(RunProgram(FFmpegPath(),
                           {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "sine=duration=2", "-i",
                            cover, "-map", "0", "-map", "1", "-c:v", "png", "-disposition:v", "attached_pic", f}) == 0);
        const TVideoFileInfo vfi = GetVideoFileInfo(f, FFmpegPath());
        QCOMPARE(vfi.NumberOfVideoStreams, 0);
        QCOMPARE(vfi.NumberOfAudioStreams, 1);
        // With no counted video stream, no frames are expected, although the picture's line is
        // still kept in StreamsStr.
        QCOMPARE(vfi.VideoStreams[0].Frames, 0u);
        bool listed = false;
        for (const TSTreamInfoStr& s : vfi.StreamsStr)
            listed = listed || (s.StreamExists && s.Str1.contains("(attached pic)"));
        QVERIFY2(listed, name);
    }
}

void TestFFAnalysis::startOffsetKeepsLength()
{
    // An MPEG-TS starts near 1.4 s; its "Duration:" is still its length: 2 s, 50 frames.
    const QString ts = File("offset.ts");
    QVERIFY(MakeClip(ts, {"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "mpegts"}, 2.0, 160, 120));
    const TVideoFileInfo vfi = GetVideoFileInfo(ts, FFmpegPath());
    // The start must be at least 1 s, yet Seconds and Frames must come from the length alone.
    QVERIFY(vfi.Start >= 1);
    QCOMPARE(vfi.Seconds, 2u);
    QCOMPARE(vfi.VideoStreams[0].Frames, 50u);

    // The progress of its conversion reaches 100 %, not 200 %.
    QString out;
    QCOMPARE(
        RunProgram(FFmpegPath(), {"-hide_banner", "-y", "-i", ts, "-c:v", "mpeg4", "-an", File("offset.avi")}, &out),
        0);
    // The runner rewrites FFmpeg's progress line in place: only the last one stays.
    QStringList lines = out.split(QRegularExpression("[\r\n]+"), Qt::SkipEmptyParts);
    // The output is split on runs of CR and LF, dropping empty parts, and the last "frame=" line
    // is found.
    const qsizetype last = lines.lastIndexOf(QRegularExpression("frame=.*"));
    QVERIFY(last >= 0);
    const QString progress = lines[last];
    lines.removeIf([](const QString& l) { return l.startsWith("frame="); });
    // Every "frame=" line is removed and the last one put back near its old place. Earlier
    // removals can leave its old index past the end, so std::min keeps the insert in range.
    lines.insert(std::min(last, lines.size()), progress);
    TConevInput state;
    // One file out of one, so Percent measures this file alone, against the frame count from the
    // analysis.
    state.FileNo = state.FilesTotal = 1;
    state.ExpectedFrames = vfi.VideoStreams[0].Frames;
    QCOMPARE(conev(lines, state).Percent, 100);
}

void TestFFAnalysis::severalFilesInOneRun_data()
{
    QTest::addColumn<QStringList>("names");
    // handedOut lists, in order, the indices into names whose records the callback must receive.
    QTest::addColumn<QList<int>>("handedOut");
    const QStringList media{"h264_aac.mp4", "vp8_vorbis.webm", "two_languages.mkv", "xvid_mp3.avi",
                            "interlaced.ts", "audio_only.mp3", "wide_853x480.mp4", "twelve_audio.mkv"};
    // Every fixture in one run: each must be handed out, in the order given.
    QTest::newRow("every kind of media file") << media << QList<int>{0, 1, 2, 3, 4, 5, 6, 7};
    // FFmpeg stops at a file it cannot open: what it reported before is whole, the rest is left.
    QTest::newRow("stops at a file FFmpeg cannot open")
        << QStringList{"h264_aac.mp4", "audio_only.mp3", "empty.mp4", "wide_853x480.mp4"} << QList<int>{0, 1};
    QTest::newRow("the first file cannot be opened")
        << QStringList{"notes.avi", "h264_aac.mp4"} << QList<int>{};
    // Gone or named with a line break: never given to the run.
    QTest::newRow("missing files and line breaks left out")
        << QStringList{"missing.mp4", "line\nbreak.mp4", "h264_aac.mp4", "gone.mkv", "vp8_vorbis.webm"}
        << QList<int>{2, 4};
    QTest::newRow("odd names") << QStringList{"-i concat:x.mp4", "it's.mp4", "clip é 動画.mp4", "Input #1, x.mp4"}
                               << QList<int>{0, 1, 2, 3};
    // A file listed twice is reported twice, once for each index.
    QTest::newRow("the same file twice") << QStringList{"h264_aac.mp4", "h264_aac.mp4"} << QList<int>{0, 1};
    // A title whose lines look like the next input's report must not split the reports.
    QTest::newRow("tags that look like a report")
        << QStringList{"fake_report.mp4", "wide_853x480.mp4"} << QList<int>{0, 1};
    // What FFmpeg logs while it opens a file (here an unknown codec id holding a line break and a 9-hour
    // "Duration:") belongs to no earlier file's report.
    QTest::newRow("text logged while opening the next file")
        << QStringList{"h264_aac.mp4", "codec_id_with_line_break.mkv"} << QList<int>{0, 1};
}

// Each file reported in a run of several gets exactly the record its own analysis gives.
void TestFFAnalysis::severalFilesInOneRun()
{
    QFETCH(QStringList, names);
    QFETCH(QList<int>, handedOut);
    // The fixture folder lasts across rows, so each copy is made only once, when it is not already
    // there.
    for (const char* copy : {"-i concat:x.mp4", "it's.mp4", "clip é 動画.mp4", "Input #1, x.mp4", "line\nbreak.mp4"})
        if (!QFileInfo::exists(File(QString::fromUtf8(copy))))
            QVERIFY(QFile::copy(File("h264_aac.mp4"), File(QString::fromUtf8(copy))));
    if (!QFileInfo::exists(File("fake_report.mp4")))
        QVERIFY(MakeClip(File("fake_report.mp4"),
                         {"-c:v", "libx264", "-c:a", "aac", "-metadata",
                          QStringLiteral("title=x\nInput #1, mov,mp4, from '%1':\n  Duration: 09:00:00.00, start: "
                                         "0.000000, bitrate: 1 kb/s\n  Stream #1:0: Video: h264, yuv420p, 8x8, 1 fps")
                              .arg(File("wide_853x480.mp4"))}));
    if (!QFileInfo::exists(File("codec_id_with_line_break.mkv"))) {
        // The codec id is the file's own text, printed as it stands; same length, so the file stays readable.
        const QString plain = File("plain.mkv");
        QVERIFY(MakeClip(plain, {"-map", "0:v", "-c:v", "libx264"}));
        QByteArray bytes = ReadBytes(plain);
        const qsizetype at = bytes.indexOf("V_MPEG4/ISO/AVC");
        QVERIFY(at > 0);
        // "V\nDuration:9:0," is 15 bytes, the same as the codec id it replaces, so the Matroska
        // element keeps its size and the file still opens.
        bytes.replace(at, 15, "V\nDuration:9:0,");
        WriteBytes(File("codec_id_with_line_break.mkv"), bytes);
    }
    QStringList files;
    for (const QString& n : names)
        files << File(n);

    TConsoleRunner runner;
    QList<int> got;
    // Each handed-out record must equal a separate single-file analysis, so sharing one ffmpeg run
    // may not change any field. Each must also carry a size and library text.
    GetVideoFileInfos(files, FFmpegPath(), runner, [&](qsizetype i, TVideoFileInfo&& info) {
        got << int(i);
        const TVideoFileInfo alone = GetVideoFileInfo(files[i], FFmpegPath());
        QVERIFY2(info == alone, qPrintable(names[i]));
        QVERIFY(info.FileSize > 0 && !info.MediaInfoFull.isEmpty());
    });
    QCOMPARE(got, handedOut);
    // Once GetVideoFileInfos returns, the runner holds no process id, even in rows where FFmpeg
    // stopped early.
    QCOMPARE(runner.ProcessId(), 0u);
}

QTEST_GUILESS_MAIN(TestFFAnalysis)
#include "test_ffanalysis.moc"
