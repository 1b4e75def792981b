// The file information report and the "corvana-cli info" command.

#include "core/appparams.h"
#include "encoder/ffanalysis.h"
#include "media/inforeport.h"

#include "testsupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <system_error>

using namespace crvn;
using namespace crvn::test;

namespace {

// A record as the analysis of a 90-second H.264/AAC file would give it.
TVideoFileInfo SampleRecord(const QString& fileName)
{
    // FileSize is 3 to match the three bytes AbcFile writes, so the size line and the CRC line in
    // the expected report both describe the real file on disk.
    TVideoFileInfo vfi;
    vfi.FileName = fileName;
    vfi.FileSize = 3;
    vfi.DurationStr = QStringLiteral("00:01:30.50");
    vfi.OverallBitrate = 1160;
    vfi.Format = QStringLiteral("MPEG-4");
    vfi.FormatInfo = QStringLiteral("Base Media");
    vfi.EncodedApplication = QStringLiteral("Lavf59.27.100");
    vfi.NumberOfDataStreams = 2;
    vfi.NumberOfVideoStreams = 1;
    vfi.NumberOfAudioStreams = 1;
    // The expected report prints this stream's index as 0 because StreamIndex is left at its
    // default, while the audio stream below sets it to 1.
    TVideoStreamInfo& v = vfi.VideoStreams[0];
    v.Codec = QStringLiteral("AVC");
    v.CodecID = QStringLiteral("avc1");
    v.Profile = QStringLiteral("High@L4");
    v.Bitrate = 1100;
    v.Width = 1920;
    v.Height = 1080;
    v.DARStr = QStringLiteral("16:9");
    v.FPS = 25;
    v.ScanType = QStringLiteral("Progressive");
    v.PixelFormat = QStringLiteral("yuv420p(progressive)");
    // The report rounds this to three decimals ("0.021"), and it drops the line's value entirely
    // when it is 0 (see emptyValues).
    v.BitsPerPixel = 0.02122;
    // Large counts are grouped with spaces, so 2263 is printed as "Frames:~ 2 263" and 3991050 as
    // "3 991 050".
    v.Frames = 2263;
    v.StreamSize = 12345678;
    v.StreamSizeStr = QStringLiteral("11.8 MB");
    v.StreamSizeInPercent = 95;
    v.EncodedLibrary = QStringLiteral("x264 core 164");
    TAudioStreamInfo& a = vfi.AudioStreams[0];
    a.Codec = QStringLiteral("AAC");
    a.Profile = QStringLiteral("LC");
    a.Bitrate = 128;
    a.BitrateMode = QStringLiteral("CBR");
    a.Channels = 2;
    a.SamplingRate = 44100;
    a.Frames = 3991050;
    a.Language = QStringLiteral("English");
    a.StreamSizeStr = QStringLiteral("1.38 MB");
    a.StreamSizeInPercent = 5;
    a.StreamIndex = 1;
    // The report splits each stream line at its second colon, giving "   1: Stream #0:0[0x1](und)
    // - Video: ...", numbered from 1.
    vfi.StreamsStr[0] = {true, QStringLiteral("Stream #0:0[0x1](und): Video: h264 (High), yuv420p, 1920x1080")};
    vfi.StreamsStr[1] = {true, QStringLiteral("Stream #0:1(eng): Audio: aac (LC), 44100 Hz, stereo")};
    vfi.MediaInfoFull = QStringLiteral("General\nFormat : MPEG-4\n");
    return vfi;
}

QStringList ReportLines(const QString& report)
{
    // The report ends with CR LF, so the split leaves one empty element at the end. Without
    // removing it, every comparison would need a trailing "".
    QStringList lines = report.split(QStringLiteral("\r\n"));
    lines.removeLast(); // after the final CR LF
    return lines;
}

QString CliPath()
{
    // The CLI is looked for next to the test binary; cliInfo skips when it is not there.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/corvana-cli");
}

} // namespace

class TestInfoReport : public QObject
{
    Q_OBJECT
private slots:
    void wholeReport();
    void streamSections();
    void emptyValues();
    void crcLimit();
    void missingFileFails();
    void translatedTexts();
    void splitStreamLine_data();
    void splitStreamLine();
    void realFileReport();
    void cliInfo();

private:
    // One temporary directory serves all the tests and is removed with the test object. AbcFile
    // rewrites the same clip.mp4 on each call, so every test starts from the same three bytes.
    QTemporaryDir m_dir;
    QString AbcFile()
    {
        const QString f = m_dir.filePath(QStringLiteral("clip.mp4"));
        WriteBytes(f, "abc"); // CRC-32 352441C2
        return f;
    }
};

void TestInfoReport::wholeReport()
{
    const QString file = AbcFile();
    // 71 dashes form the separator line that opens each section.
    const QString dash(71, QLatin1Char('-'));
    const QStringList expected{
        "Corvana 1.5  [64-bit] - Video file information report",
        "https://corvana.example/products/corvana/",
        "",
        "File: " + file,
        "",
        dash,
        "GENERAL INFO",
        "",
        "File size: 3 bytes ( 3 bytes)",
        "CRC32: $352441C2",
        "Duration: 00:01:30.50",
        "Overall bitrate: 1 160 kbit/s",
        "Format: MPEG-4 (Base Media)",
        "Encoded application: Lavf59.27.100",
        "Number of all data streams: 2",
        "Number of video streams: 1",
        "Number of audio streams: 1",
        "",
        dash,
        "VIDEO STREAM",
        "",
        "Video codec: AVC",
        "Profile: High@L4",
        "Bitrate: 1 100 kbit/s",
        "Resolution: 1 920 x 1 080",
        "Display aspect: 16:9",
        "Frames / second: 25.00",
        "Scan type: progressive",
        "Pixel format: yuv420p(progressive)",
        "Bits per pixel: 0.021",
        "Frames:~ 2 263",
        "Stream size: 11.8 MB (95%)",
        "Encoded library: x264 core 164",
        "Stream index: 0",
        "",
        dash,
        "AUDIO STREAM 1",
        "Audio codec: AAC",
        "Profile: LC",
        "Bitrate: 128 kbit/s  CBR",
        "Channels: 2",
        "Sampling rate: 44 100 Hz",
        "Bits per sample: ",
        "Samples:~ 3 991 050",
        "Video delay: 0 ms",
        "Language: English",
        "Stream size: 1.38 MB (5%)",
        "Encoded library: ",
        "Stream index: 1",
        "",
        dash,
        "DATA STREAMS:   (FFmpeg)",
        "   1: Stream #0:0[0x1](und) - Video: h264 (High), yuv420p, 1920x1080",
        "   2: Stream #0:1(eng) - Audio: aac (LC), 44100 Hz, stereo",
        "",
        dash,
        "MediaInfo",
        "",
        "General",
        "Format : MPEG-4",
        "",
    };
    // The regular expression matches any LF not preceded by CR, so together with the endsWith
    // check it proves every line break in the report is CR LF.
    const QString report = GetInfoAsText(SampleRecord(file));
    QVERIFY(report.endsWith(QLatin1String("\r\n")));
    QVERIFY(!report.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
    QCOMPARE(ReportLines(report), expected);
}

void TestInfoReport::streamSections()
{
    TVideoFileInfo vfi = SampleRecord(AbcFile());
    // With two video streams each heading is numbered. With a single stream the heading stays the
    // bare "VIDEO STREAM", while audio headings are numbered even for one stream.
    vfi.NumberOfVideoStreams = 2;
    vfi.VideoStreams[1].Codec = QStringLiteral("VP8");
    vfi.NumberOfAudioStreams = 0;
    QStringList lines = ReportLines(GetInfoAsText(vfi));
    QVERIFY(lines.contains("VIDEO STREAM 1") && lines.contains("VIDEO STREAM 2") && !lines.contains("VIDEO STREAM"));
    QVERIFY(lines.contains("Video codec: VP8"));
    QVERIFY(!lines.join('\n').contains("AUDIO STREAM"));

    // More streams than the record describes: only the described ones get a section.
    vfi.NumberOfVideoStreams = 12;
    vfi.NumberOfAudioStreams = 50;
    lines = ReportLines(GetInfoAsText(vfi));
    // The section count stops at 10 video and 48 audio streams, yet the general counts still print
    // the record's own numbers (12 and 50).
    QCOMPARE(lines.filter(QRegularExpression("^VIDEO STREAM \\d+$")).size(), 10);
    QCOMPARE(lines.filter(QRegularExpression("^AUDIO STREAM \\d+$")).size(), 48);
    QVERIFY(lines.contains("AUDIO STREAM 48") && lines.contains("Number of audio streams: 50"));

    // No stream lines and no library report: neither section.
    TVideoFileInfo bare;
    bare.FileName = vfi.FileName;
    bare.FileSize = 3;
    // A record with only a name and size still gets the general block. It ends right after the
    // stream counts, with no stream, FFmpeg or MediaInfo section.
    const QString text = GetInfoAsText(bare);
    QVERIFY(!text.contains("DATA STREAMS") && !text.contains("MediaInfo") && !text.contains("STREAM"));
    QVERIFY(text.endsWith("Number of audio streams: 0\r\n"));
}

void TestInfoReport::emptyValues()
{
    TVideoFileInfo vfi = SampleRecord(AbcFile());
    TVideoStreamInfo& v = vfi.VideoStreams[0];
    // Each zeroed number keeps its label with an empty value. Both "Bitrate: " lines are expected
    // to be bare, so the audio CBR mode is dropped when its bitrate is 0.
    v.Bitrate = 0;
    v.BitsPerPixel = 0;
    v.StreamSize = 0; // a size text without a byte count is not shown
    TAudioStreamInfo& a = vfi.AudioStreams[0];
    a.Bitrate = 0; // no mode either
    a.SamplingRate = 0;
    a.BitsPerSample = 16;
    // A size text of "0" hides the audio stream size the same way that StreamSize 0 hides the
    // video one, giving two bare "Stream size: " lines.
    a.StreamSizeStr = QStringLiteral("0");
    vfi.FormatInfo.clear();
    const QStringList lines = ReportLines(GetInfoAsText(vfi));
    for (const char* line :
         {"Format: MPEG-4", "Bitrate: ", "Bits per pixel: ", "Sampling rate: ", "Bits per sample: 16"})
        QVERIFY2(lines.contains(QLatin1String(line)), line);
    // The Format line loses its parenthesis when FormatInfo is empty, as the expected "Format:
    // MPEG-4" above shows.
    QCOMPARE(lines.count("Bitrate: "), 2);
    QCOMPARE(lines.count("Stream size: "), 2);
}

void TestInfoReport::crcLimit()
{
    TVideoFileInfo vfi = SampleRecord(AbcFile());
    // 300 × 1024 × 1024 = 314572800 is printed as "300.00 MB". The CRC is still that of the three
    // real bytes, so the record's FileSize, not the file's real length, decides whether a CRC is
    // computed.
    vfi.FileSize = 314572800; // exactly 300 MiB
    QVERIFY(GetInfoAsText(vfi).contains("\r\nCRC32: $352441C2\r\n"));
    QVERIFY(GetInfoAsText(vfi).contains("File size: 314 572 800 bytes (300.00 MB)"));
    vfi.FileSize += 1;
    // One byte over the limit removes the CRC line entirely rather than leaving it empty.
    QVERIFY(!GetInfoAsText(vfi).contains("CRC32"));
}

void TestInfoReport::missingFileFails()
{
    TVideoFileInfo vfi;
    vfi.FileName = m_dir.filePath(QStringLiteral("gone.mp4"));
    // The report reads the file itself, so a missing file ends in std::system_error instead of a
    // report.
    QVERIFY_THROWS_EXCEPTION(std::system_error, GetInfoAsText(vfi));
}

void TestInfoReport::translatedTexts()
{
    TFileInfoModuleStrings texts = AppStrings.FileInfo;
    // The C++ literal holds a backslash and a t, which the report turns into a real tab. The first
    // %s receives the program name and version, and the second is empty here.
    texts.Report_Info = QStringLiteral("Bericht: %s\\t%s");
    texts.lblFileSize = QStringLiteral("Dateigröße:");
    texts.ScanType_Progressive = QStringLiteral("progressiv");
    const QStringList lines = ReportLines(GetInfoAsText(SampleRecord(AbcFile()), texts));
    // Only the texts overridden here change; "Scan type:" keeps its default label while its value
    // uses the translated word.
    QCOMPARE(lines[0], QStringLiteral("Bericht: Corvana 1.5  [64-bit]\t"));
    QVERIFY(lines.contains(QStringLiteral("Dateigröße: 3 bytes ( 3 bytes)")));
    QVERIFY(lines.contains(QStringLiteral("Scan type: progressiv")));

    // Known scan types are trimmed and lowercased (" INTERLACED " becomes "interlaced"), and
    // unknown ones such as "MBAFF" pass through unchanged.
    QCOMPARE(ScanTypeText(QStringLiteral(" INTERLACED "), texts), QStringLiteral("interlaced"));
    QCOMPARE(ScanTypeText(QStringLiteral("MBAFF"), texts), QStringLiteral("MBAFF"));
}

void TestInfoReport::splitStreamLine_data()
{
    // A line splits into stream and details at its second colon. With fewer than two colons the
    // stream part is empty and the whole line becomes the details.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("stream");
    QTest::addColumn<QString>("details");
    QTest::newRow("language") << "Stream #0:1(eng): Audio: aac (LC), 44100 Hz, stereo"
                              << "Stream #0:1(eng)"
                              << "Audio: aac (LC), 44100 Hz, stereo";
    QTest::newRow("one colon") << "Stream #0: odd"
                               << ""
                               << "Stream #0: odd";
    QTest::newRow("no colon") << "Stream x"
                              << ""
                              << "Stream x";
}

void TestInfoReport::splitStreamLine()
{
    QFETCH(QString, line);
    QFETCH(QString, stream);
    QFETCH(QString, details);
    QCOMPARE(SplitStreamLine(line), std::make_pair(stream, details));
}

void TestInfoReport::realFileReport()
{
    // Parameters are set up and the MediaInfo library is located before GetVideoFileInfo runs, so
    // the full library text can appear at the end of the report.
    InitAppParams(AppParams);
    LocateMediaInfoDll(AppParams);
    // The space in the name checks that the path reaches the "File:" and "Complete name" lines
    // intact.
    const QString file = m_dir.filePath(QStringLiteral("real clip.webm"));
    QVERIFY(MakeClip(file, {"-c:v", "libvpx", "-c:a", "libvorbis"}, 0.5));
    const QString report = GetInfoAsText(GetVideoFileInfo(file, FFmpegPath()));
    const QStringList lines = ReportLines(report);
    QVERIFY(!report.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
    QVERIFY(lines.contains("File: " + file));
    QVERIFY(lines.contains("Format: WebM"));
    QVERIFY(lines.contains("VIDEO STREAM") && lines.contains("AUDIO STREAM 1"));
    QVERIFY(lines.contains("Resolution: 320 x 240"));
    QVERIFY(lines.contains("Audio codec: Vorbis"));
    // This line comes from FFmpeg's own stream description of the generated WebM clip.
    QVERIFY(lines.contains("   1: Stream #0:0 - Video: vp8, yuv420p(tv, progressive), 320x240, SAR 1:1 DAR 4:3, "
                           "25 fps, 25 tbr, 1k tbn"));
    QVERIFY(lines.contains("MediaInfo") && lines.contains("Complete name                            : " + file));
}

void TestInfoReport::cliInfo()
{
    if (!QFileInfo::exists(CliPath()))
        QSKIP("corvana-cli is not built");
    const QString clip = m_dir.filePath(QStringLiteral("cli clip.mp4"));
    QVERIFY(MakeClip(clip, {"-c:v", "libx264", "-c:a", "aac"}, 0.5));
    const QString missing = m_dir.filePath(QStringLiteral("missing.mp4"));
    // These global options point the CLI at the FFmpeg binary and the MediaInfo library; later
    // calls replace them with a missing path to test each fallback.
    const QStringList global{"--ffmpeg", FFmpegPath(), "--mediainfo", "/usr/lib/x86_64-linux-gnu/libmediainfo.so.0"};

    QString out;
    // Two file arguments give two full reports in one run. The CLI writes LF line ends only,
    // unlike the CR LF of GetInfoAsText.
    QCOMPARE(RunProgram(CliPath(), global + QStringList{"info", clip, clip}, &out), 0);
    QCOMPARE(out.count("Video file information report"), 2);
    QVERIFY(out.contains("File: " + clip + "\n") && !out.contains('\r'));
    QVERIFY(out.contains("Video codec: AVC") && out.contains("Audio codec: AAC"));

    // A missing file makes the exit code 1 and prints the path with "no such file", yet the
    // remaining file is still reported.
    QCOMPARE(RunProgram(CliPath(), global + QStringList{"info", missing, clip}, &out), 1);
    QVERIFY(out.contains(missing + ": no such file"));
    QCOMPARE(out.count("Video file information report"), 1);

    // Without the library the report still comes, from FFmpeg's report alone.
    QCOMPARE(RunProgram(CliPath(), {"--mediainfo", missing, "--ffmpeg", FFmpegPath(), "info", clip}, &out), 0);
    QVERIFY(out.contains("Number of video streams: 1") && !out.contains("\nMediaInfo\n"));

    // Without FFmpeg the library alone describes the file, and the user is told.
    QCOMPARE(RunProgram(CliPath(), {"--ffmpeg", missing, "info", clip}, &out), 0);
    QVERIFY(out.contains("FFmpeg not found") && out.contains("Video codec: AVC") && !out.contains("DATA STREAMS"));
    QVERIFY2(out.contains("original ZIP archive (Corvana.zip)") && out.contains("latest version of Corvana from"),
             qPrintable(out));

    QCOMPARE(RunProgram(CliPath(), {"--help"}, &out), 0);
    QVERIFY(out.contains("info FILE..."));
    // The info command with no file is a usage error and exits with 2, while --help exits with 0.
    QCOMPARE(RunProgram(CliPath(), {"info"}, &out), 2);
}

QTEST_GUILESS_MAIN(TestInfoReport)
#include "test_inforeport.moc"
