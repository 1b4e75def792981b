// Media analysis with the MediaInfo library: the value rules (from tables of library values) and the real library.

#include "core/appparams.h"
#include "media/mediainfolib.h"
#include "media/valuetext.h"

#include "testsupport.h"

#include <QHash>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

using namespace crvn;
using namespace crvn::test;

namespace {

// Library values as "kind/stream/parameter" = text; everything else is absent.
using Values = QHash<QString, QString>;

// Serves a MediaInfoGetter from the table: it looks up "kind/no/param" and returns a null QString
// for absent keys, which FillFromMediaInfo sees as no value.
MediaInfoGetter FromTable(const Values& values)
{
    return [values](int kind, int no, const char* param) {
        return values.value(QStringLiteral("%1/%2/%3").arg(kind).arg(no).arg(QLatin1String(param)));
    };
}

// One General entry plus the given video and audio counts.
Values Counts(int videos, int audios)
{
    // The General count of 1 is always present. Kinds 1 and 2 are added only when nonzero, so
    // Counts(0, 0) holds General alone.
    Values v{{"0/0/StreamCount", "1"}};
    if (videos)
        v["1/0/StreamCount"] = QString::number(videos);
    if (audios)
        v["2/0/StreamCount"] = QString::number(audios);
    return v;
}

// Keys in more overwrite those in base, which lets a test replace a count or add fields.
Values With(Values base, const Values& more)
{
    for (auto it = more.begin(); it != more.end(); ++it)
        base[it.key()] = it.value();
    return base;
}

QString SystemLibrary()
{
    // The setting names a file that does not exist, so the result is whatever LocateMediaInfoDll
    // finds without it. An empty result fails loadLibrary.
    TAppParams ap;
    ap.MediaInfoDll = QStringLiteral("missing");
    return LocateMediaInfoDll(ap);
}

} // namespace

class TestMediaInfo : public QObject
{
    Q_OBJECT
private slots:
    void numberTests_data();
    void numberTests();
    void streamCounts();
    void general();
    void videoFields();
    void bitsPerPixel_data();
    void bitsPerPixel();
    void streamSizeText_data();
    void streamSizeText();
    void audioBitrate_data();
    void audioBitrate();
    void cbrAtTheLimit();
    void audioCodecText_data();
    void audioCodecText();
    void audioDuration();
    void audioChannelsAndNumbers();
    void twelveVideoStreams();
    void valuesThatAreNoNumbersKeepFields();

    void loadLibrary();
    void readRealFile();
    void unusableInputLeavesRecord();
};

void TestMediaInfo::numberTests_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isInt");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("number");
    // isInt comes from TextToInt, while isNumber and number come from NormalizedNumber, which
    // takes a comma as the decimal point: "1,778" gives 1.778.
    QTest::newRow("integer") << "128000" << true << true << 128000.0;
    QTest::newRow("negative") << "-5" << true << true << -5.0;
    QTest::newRow("point") << "25.000" << false << true << 25.0;
    QTest::newRow("comma") << "1,778" << false << true << 1.778;
    QTest::newRow("ratio") << "16:9" << false << false << 0.0;
    QTest::newRow("empty") << "" << false << false << 0.0;
    // 2^32 is refused by TextToInt but is still accepted as a number.
    QTest::newRow("beyond 32 bits") << "4294967296" << false << true << 4294967296.0;
    // "inf" is refused as a number as well as an integer.
    QTest::newRow("infinity") << "inf" << false << false << 0.0;
}

void TestMediaInfo::numberTests()
{
    QFETCH(QString, text);
    QFETCH(bool, isInt);
    QFETCH(bool, isNumber);
    QFETCH(double, number);
    QCOMPARE(TextToInt(text).has_value(), isInt);
    const auto n = NormalizedNumber(text);
    QCOMPARE(n.has_value(), isNumber);
    if (isNumber)
        QCOMPARE(*n, number);
}

void TestMediaInfo::streamCounts()
{
    // General 1 + video 1 + audio 2 + text 1, less the General entry.
    TVideoFileInfo vfi;
    // 1 + 1 + 2 + 1 = 5 entries, less the General one, gives 4. The count "x" is no number and
    // adds nothing.
    FillFromMediaInfo(FromTable(With(Counts(1, 2), {{"3/0/StreamCount", "1"}, {"6/0/StreamCount", "x"}})), vfi);
    QCOMPARE(vfi.NumberOfDataStreams, 4);
    QCOMPARE(vfi.NumberOfVideoStreams, 1);
    QCOMPARE(vfi.NumberOfAudioStreams, 2);

    // No General entry and no streams: nothing to subtract from.
    TVideoFileInfo none;
    FillFromMediaInfo(FromTable({}), none);
    QCOMPARE(none.NumberOfDataStreams, 0);
}

void TestMediaInfo::general()
{
    TVideoFileInfo vfi;
    FillFromMediaInfo(FromTable(With(Counts(0, 0), {{"0/0/Format", "MPEG-4"},
                                                    {"0/0/Format/Info", "Base Media"},
                                                    {"0/0/OverallBitRate", "151999"},
                                                    {"0/0/Encoded_Library", "Lavf59.27.100"},
                                                    {"0/0/Duration", "5000"}})),
                      vfi);
    QCOMPARE(vfi.Format, "MPEG-4");
    QCOMPARE(vfi.FormatInfo, "Base Media");
    // 151999 bit/s is kept in whole kb/s by dropping the remainder, giving 151.
    QCOMPARE(vfi.OverallBitrate, 151);
    QCOMPARE(vfi.EncodedApplication, "Lavf59.27.100"); // the library when no application is named
    QCOMPARE(vfi.Duration, 0.0);                       // the General duration is not read

    TVideoFileInfo app;
    FillFromMediaInfo(
        FromTable(With(Counts(0, 0), {{"0/0/Encoded_Application", "HandBrake"}, {"0/0/Encoded_Library", "x"}})), app);
    QCOMPARE(app.EncodedApplication, "HandBrake");

    // Without a General entry nothing of it is read.
    TVideoFileInfo noGeneral;
    // A General Format is given but no General StreamCount, so it is not read.
    FillFromMediaInfo(FromTable({{"0/0/Format", "MPEG-4"}}), noGeneral);
    QVERIFY(noGeneral.Format.isEmpty());
}

void TestMediaInfo::videoFields()
{
    TVideoFileInfo vfi;
    FillFromMediaInfo(FromTable(With(Counts(1, 0), {{"1/0/Format", "MPEG Video"},
                                                    {"1/0/Format_Version", "Version 2"},
                                                    {"1/0/CodecID", "61"},
                                                    {"1/0/Format_Profile", "Main@Main"},
                                                    {"1/0/BitRate", "5000999"},
                                                    {"1/0/Width", "720"},
                                                    {"1/0/Height", "576"},
                                                    {"1/0/DisplayAspectRatio", "1,778"},
                                                    {"1/0/DisplayAspectRatio/String", "16:9"},
                                                    {"1/0/FrameRate", "25.000"},
                                                    {"1/0/FrameCount", "250"},
                                                    {"1/0/ScanType/String", "Interlaced"},
                                                    {"1/0/Encoded_Library/String", "x264 core 164"}})),
                      vfi);
    const TVideoStreamInfo& v = vfi.VideoStreams[0];
    // Format and Format_Version are joined with " - ".
    QCOMPARE(v.Codec, "MPEG Video - Version 2");
    QCOMPARE(v.CodecID, "61");
    QCOMPARE(v.Profile, "Main@Main");
    // 5000999 bit/s becomes 5000 kb/s, with the remainder dropped.
    QCOMPARE(v.Bitrate, 5000);
    QCOMPARE(v.Width, 720);
    QCOMPARE(v.Height, 576);
    // DAR comes from the comma number, while DARStr comes from the /String text.
    QCOMPARE(v.DAR, 1.778);
    QCOMPARE(v.DARStr, "16:9");
    QCOMPARE(v.FPS, 25.0);
    QCOMPARE(v.Frames, 250u);
    QCOMPARE(v.ScanType, "Interlaced");
    QCOMPARE(v.EncodedLibrary, "x264 core 164");
    QVERIFY(!v.Exists); // only FFmpeg's report marks streams as seen

    // The codec hint wins over the identifier; the application over the library.
    TVideoFileInfo hinted;
    FillFromMediaInfo(FromTable(With(Counts(1, 0), {{"1/0/Format", "MPEG-4 Visual"},
                                                    {"1/0/CodecID/Hint", "XviD"},
                                                    {"1/0/CodecID", "XVID"},
                                                    {"1/0/Encoded_Application", "App"},
                                                    {"1/0/Encoded_Library/String", "Lib"}})),
                      hinted);
    // CodecID/Hint is preferred over CodecID, and Encoded_Application over Encoded_Library/String.
    QCOMPARE(hinted.VideoStreams[0].CodecID, "XviD");
    QCOMPARE(hinted.VideoStreams[0].Codec, "MPEG-4 Visual");
    QCOMPARE(hinted.VideoStreams[0].EncodedLibrary, "App");
}

void TestMediaInfo::bitsPerPixel_data()
{
    QTest::addColumn<QString>("libraryValue");
    QTest::addColumn<double>("bpp");
    // Computed as bit rate divided by width × height × frame rate: 800000 / (640 × 360 × 25) =
    // 800000 / 5760000 ≈ 0.1389.
    QTest::newRow("computed when absent") << "" << 800000.0 / (640 * 360 * 25);
    QTest::newRow("library value wins") << "0.200" << 0.2;
    QTest::newRow("comma normalised") << "0,150" << 0.15;
}

void TestMediaInfo::bitsPerPixel()
{
    QFETCH(QString, libraryValue);
    QFETCH(double, bpp);
    TVideoFileInfo vfi;
    FillFromMediaInfo(FromTable(With(Counts(1, 0), {{"1/0/BitRate", "800000"},
                                                    {"1/0/Width", "640"},
                                                    {"1/0/Height", "360"},
                                                    {"1/0/FrameRate", "25"},
                                                    {"1/0/Bits-(Pixel*Frame)", libraryValue}})),
                      vfi);
    QCOMPARE(vfi.VideoStreams[0].BitsPerPixel, bpp);
    if (libraryValue.isEmpty())
        QCOMPARE(QString::number(vfi.VideoStreams[0].BitsPerPixel, 'f', 4), "0.1389");
}

void TestMediaInfo::streamSizeText_data()
{
    QTest::addColumn<QString>("sizeString");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("percent");
    // The " (n%)" tail becomes the percent, and "iB" becomes "B" in any case: "512 KiB (3%)" gives
    // "512 KB" and 3.
    QTest::newRow("KiB with percent") << "512 KiB (3%)"
                                      << "512 KB" << 3;
    QTest::newRow("MiB with percent") << "1.23 MiB (95%)"
                                      << "1.23 MB" << 95;
    QTest::newRow("GiB any case") << "2.00 gib (100%)"
                                  << "2.00 GB" << 100;
    QTest::newRow("no parenthesis") << "7.47 KiB"
                                    << "7.47 KB" << 0;
    QTest::newRow("percent not a number") << "1 MiB (n/a)"
                                          << "1 MB" << 0;
    QTest::newRow("empty") << ""
                           << "" << 0;
}

void TestMediaInfo::streamSizeText()
{
    QFETCH(QString, sizeString);
    QFETCH(QString, text);
    QFETCH(int, percent);
    // The same size values go to video stream 0 and audio stream 0, to show that both kinds parse
    // them alike.
    const Values sizes{{"StreamSize", "524288"}, {"StreamSize/String", sizeString}};
    Values values = Counts(1, 1);
    for (auto it = sizes.begin(); it != sizes.end(); ++it) {
        values["1/0/" + it.key()] = it.value();
        values["2/0/" + it.key()] = it.value();
    }
    TVideoFileInfo vfi;
    FillFromMediaInfo(FromTable(values), vfi);
    QCOMPARE(vfi.VideoStreams[0].StreamSize, 524288);
    QCOMPARE(vfi.VideoStreams[0].StreamSizeStr, text);
    QCOMPARE(int(vfi.VideoStreams[0].StreamSizeInPercent), percent);
    QCOMPARE(vfi.AudioStreams[0].StreamSize, 524288);
    QCOMPARE(vfi.AudioStreams[0].StreamSizeStr, text);
    QCOMPARE(int(vfi.AudioStreams[0].StreamSizeInPercent), percent);
}

void TestMediaInfo::audioBitrate_data()
{
    QTest::addColumn<QString>("bitRate");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("kbps");
    QTest::newRow("plain") << "128000"
                           << "" << 128;
    // A range is averaged: (96000 + 128000) / 2 = 112000 bit/s, stored as 112 kb/s.
    QTest::newRow("range takes the middle") << "96000 / 128000"
                                            << "VBR" << 112;
    // In CBR mode, written in any case, an odd kb/s value is raised by one, so 127 becomes 128.
    // VBR and even values are left as they are.
    QTest::newRow("odd CBR rounds up") << "127000"
                                       << "CBR" << 128;
    QTest::newRow("odd cbr any case") << "127000"
                                      << "cbr" << 128;
    QTest::newRow("odd VBR stays") << "127000"
                                   << "VBR" << 127;
    QTest::newRow("even CBR stays") << "128000"
                                    << "CBR" << 128;
    QTest::newRow("half range not numbers") << "96000 / ?"
                                            << "" << 64; // keeps the earlier value
    QTest::newRow("not a number") << "unknown"
                                  << "" << 64; // keeps the earlier value
    QTest::newRow("negative") << "-128000"
                              << "" << 64; // only positive values count
}

void TestMediaInfo::audioBitrate()
{
    QFETCH(QString, bitRate);
    QFETCH(QString, mode);
    QFETCH(int, kbps);
    TVideoFileInfo vfi;
    // The earlier value of 64 shows which inputs leave the field untouched: a half-number range,
    // text, or a negative rate.
    vfi.AudioStreams[0].Bitrate = 64; // FFmpeg's value
    FillFromMediaInfo(FromTable(With(Counts(0, 1), {{"2/0/BitRate", bitRate}, {"2/0/BitRate_Mode", mode}})), vfi);
    QCOMPARE(vfi.AudioStreams[0].Bitrate, kbps);
    // BitrateMode is copied exactly as given, in its own case.
    QCOMPARE(vfi.AudioStreams[0].BitrateMode, mode);
}

void TestMediaInfo::cbrAtTheLimit()
{
    // FFmpeg's report said "2147483647 kb/s" and the library gives no rate of its own: odd, but nothing to raise.
    TVideoFileInfo vfi;
    // INT32_MAX is odd, so raising an odd CBR rate by one would pass the 32-bit range. The stored
    // rate must come back unchanged.
    vfi.AudioStreams[0].Bitrate = std::numeric_limits<std::int32_t>::max();
    FillFromMediaInfo(FromTable(With(Counts(0, 1), {{"2/0/BitRate_Mode", "CBR"}})), vfi);
    QCOMPARE(vfi.AudioStreams[0].Bitrate, std::numeric_limits<std::int32_t>::max());
}

void TestMediaInfo::audioCodecText_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("codec");
    // The codec text is the format, then " - " and the version if any, then in parentheses either
    // the hint or, when the hint is empty or numeric, the info. The info is left out when it is
    // empty or the same as the format.
    QTest::newRow("mp3") << "MPEG Audio"
                         << "Version 1"
                         << "MP3"
                         << ""
                         << "MPEG Audio - Version 1 (MP3)";
    QTest::newRow("info equal to format") << "AAC"
                                          << ""
                                          << ""
                                          << "AAC"
                                          << "AAC";
    QTest::newRow("nothing but the format") << "Vorbis"
                                            << ""
                                            << ""
                                            << ""
                                            << "Vorbis";
    QTest::newRow("info when no hint") << "AC-3"
                                       << ""
                                       << ""
                                       << "Audio Coding 3"
                                       << "AC-3 (Audio Coding 3)";
    QTest::newRow("numeric hint replaced by info") << "WMA"
                                                   << "Version 2"
                                                   << "161"
                                                   << "Windows Media Audio"
                                                   << "WMA - Version 2 (Windows Media Audio)";
    QTest::newRow("numeric hint without info") << "PCM"
                                               << ""
                                               << "1"
                                               << ""
                                               << "PCM";
}

void TestMediaInfo::audioCodecText()
{
    QFETCH(QString, format);
    QFETCH(QString, version);
    QFETCH(QString, hint);
    QFETCH(QString, info);
    QFETCH(QString, codec);
    TVideoFileInfo vfi;
    FillFromMediaInfo(FromTable(With(Counts(0, 1), {{"2/0/Format", format},
                                                    {"2/0/Format_Version", version},
                                                    {"2/0/CodecID/Hint", hint},
                                                    {"2/0/CodecID/Info", info},
                                                    {"2/0/CodecID", "A_ID"}})),
                      vfi);
    QCOMPARE(vfi.AudioStreams[0].Codec, codec);
    // CodecID stays the raw identifier, whatever hint or info is given.
    QCOMPARE(vfi.AudioStreams[0].CodecID, "A_ID");
}

void TestMediaInfo::audioDuration()
{
    // The video stream's duration of 100000 ms never reaches Duration; only audio streams give the
    // playing time.
    const Values twoAudios =
        With(Counts(1, 2), {{"2/0/Duration", "90500"}, {"2/1/Duration", "80000"}, {"1/0/Duration", "100000"}});

    // The first audio stream with a duration gives the file's playing time.
    TVideoFileInfo quick;
    FillFromMediaInfo(FromTable(twoAudios), quick);
    QCOMPARE(quick.Duration, 90500.0);
    // 90500 ms formats as 1 minute 30.5 seconds, with two-digit hours and three-digit
    // milliseconds.
    QCOMPARE(quick.DurationStr, "00:01:30.500");
    QCOMPARE(quick.AudioStreams[0].DurationMs, 90500);
    QCOMPARE(quick.AudioStreams[1].DurationMs, 80000);

    // FFmpeg's positive duration stays.
    TVideoFileInfo full;
    full.Duration = 12340;
    full.DurationStr = QStringLiteral("00:00:12.34");
    full.AudioStreams[0].DurationMs = 7;
    FillFromMediaInfo(FromTable(twoAudios), full);
    QCOMPARE(full.Duration, 12340.0);
    QCOMPARE(full.DurationStr, "00:00:12.34");
    // Per-stream durations are overwritten even when the file's duration is kept: 7 becomes 90500.
    QCOMPARE(full.AudioStreams[0].DurationMs, 90500);

    // Some containers give the milliseconds with decimals; they still count.
    TVideoFileInfo webm;
    FillFromMediaInfo(FromTable(With(Counts(0, 1), {{"2/0/Duration", "1003.000000"}})), webm);
    QCOMPARE(webm.Duration, 1003.0);
    // "1003.000000" is read as 1003 ms both for the file and for the stream.
    QCOMPARE(webm.AudioStreams[0].DurationMs, 1003);

    // A video-only file has no playing time from the library (the General duration is not read).
    TVideoFileInfo videoOnly;
    // Neither the General nor the video duration fills Duration, so it stays 0 and the text stays
    // empty.
    FillFromMediaInfo(FromTable(With(Counts(1, 0), {{"0/0/Duration", "5000"}, {"1/0/Duration", "5000"}})), videoOnly);
    QCOMPARE(videoOnly.Duration, 0.0);
    QVERIFY(videoOnly.DurationStr.isEmpty());
}

void TestMediaInfo::audioChannelsAndNumbers()
{
    TVideoFileInfo vfi;
    vfi.AudioStreams[1].Channels = 2; // from FFmpeg's "stereo"
    FillFromMediaInfo(FromTable(With(Counts(0, 3), {{"2/0/Channel(s)_Original", "6"},
                                                    {"2/0/Channel(s)", "2"},
                                                    {"2/0/Channel(s)/String", "6 channels"},
                                                    {"2/0/SamplingRate", "48000"},
                                                    {"2/0/BitDepth", "24"},
                                                    {"2/0/SamplingCount", "4800000"},
                                                    {"2/0/Video_Delay", "-40"},
                                                    {"2/0/Language/String", "English"},
                                                    {"2/0/Encoded_Library/String", "LAME3.100"},
                                                    {"2/1/Channel(s)", "1"},
                                                    {"2/2/Channel(s)", "1"},
                                                    {"2/2/Encoded_Library", "Lavc"},
                                                    {"2/2/Encoded_Library/String", "Lavc 59"}})),
                      vfi);
    const TAudioStreamInfo& a = vfi.AudioStreams[0];
    QCOMPARE(a.Channels, 6); // the original channel count first
    QCOMPARE(a.ChannelsStr, "6 channels");
    QCOMPARE(a.SamplingRate, 48000);
    QCOMPARE(a.BitsPerSample, 24);
    // SamplingCount fills the audio stream's Frames.
    QCOMPARE(a.Frames, 4800000u);
    QCOMPARE(a.VideoDelay, -40);
    QCOMPARE(a.Language, "English");
    QCOMPARE(a.EncodedLibrary, "LAME3.100");
    QCOMPARE(vfi.AudioStreams[1].Channels, 2); // a known count is not replaced by "Channel(s)"
    // Stream 2 had no count before, so Channel(s) fills it.
    QCOMPARE(vfi.AudioStreams[2].Channels, 1);
    // When an audio stream has both library fields, the plain Encoded_Library wins over its
    // /String form.
    QCOMPARE(vfi.AudioStreams[2].EncodedLibrary, "Lavc");
}

void TestMediaInfo::twelveVideoStreams()
{
    // Twelve video streams are counted; only entries 0 and 9 are checked for their widths.
    Values values = Counts(12, 0);
    for (int i = 0; i < 12; ++i)
        values[QStringLiteral("1/%1/Width").arg(i)] = QString::number(100 + i);
    TVideoFileInfo vfi;
    FillFromMediaInfo(FromTable(values), vfi);
    QCOMPARE(vfi.NumberOfVideoStreams, 12);
    // 1 General + 12 video − 1 General = 12 data streams.
    QCOMPARE(vfi.NumberOfDataStreams, 12);
    QCOMPARE(vfi.VideoStreams[0].Width, 100);
    QCOMPARE(vfi.VideoStreams[9].Width, 109);
}

void TestMediaInfo::valuesThatAreNoNumbersKeepFields()
{
    TVideoFileInfo vfi;
    TVideoStreamInfo& v = vfi.VideoStreams[0];
    v.Codec = QStringLiteral("h264");
    v.Width = 320;
    v.Height = 240;
    v.FPS = 25;
    v.Bitrate = 90;
    FillFromMediaInfo(
        FromTable(With(Counts(1, 0),
                       {{"1/0/Width", "n/a"}, {"1/0/Height", ""}, {"1/0/FrameRate", "VFR"}, {"1/0/BitRate", "-1000"}})),
        vfi);
    QCOMPARE(v.Codec, "h264"); // no format from the library
    QCOMPARE(v.Width, 320);
    QCOMPARE(v.Height, 240);
    QCOMPARE(v.FPS, 25.0);
    // Unlike audio, where a negative rate leaves the earlier value, the video rate is overwritten.
    QCOMPARE(v.Bitrate, 0); // a negative bit rate is stored as 0
}

void TestMediaInfo::loadLibrary()
{
    const QString lib = SystemLibrary();
    QVERIFY2(!lib.isEmpty(), "libmediainfo.so.0 not found");
    QVERIFY(LoadMediaInfoLibrary(lib));
    // A second load of the same path must also succeed.
    QVERIFY(LoadMediaInfoLibrary(lib)); // the second time from the cache
    QVERIFY2(MediaInfoOption(lib, QStringLiteral("Info_Version")).startsWith(QLatin1String("MediaInfoLib - v")),
             qPrintable(MediaInfoOption(lib, QStringLiteral("Info_Version"))));

    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("libmediainfo.so.0"));
    WriteBytes(text, "not a library");
    // A file named like the library but holding text fails, as do a missing path and an empty
    // name. MediaInfoOption then returns an empty string.
    QVERIFY(!LoadMediaInfoLibrary(text));
    QVERIFY(!LoadMediaInfoLibrary(dir.filePath(QStringLiteral("missing.so"))));
    QVERIFY(!LoadMediaInfoLibrary(QString()));
    QCOMPARE(MediaInfoOption(text, QStringLiteral("Info_Version")), QString());
    QCOMPARE(MediaInfoOption(QString(), QStringLiteral("Info_Version")), QString());

    // A real library without the analysis exports counts as not loadable.
    const QString other = QStringLiteral("/lib/x86_64-linux-gnu/libz.so.1");
    // Runs only where that library exists at this exact path.
    if (QFileInfo::exists(other))
        QVERIFY(!LoadMediaInfoLibrary(other));
}

void TestMediaInfo::readRealFile()
{
    QTemporaryDir dir;
    // Blanks and non-ASCII letters in the name reach the library intact.
    const QString file = dir.filePath(QStringLiteral("clip ä 1.mp4"));
    // MakeClip builds a one-second 320×240 clip; the checks below expect 25 fps, 25 frames, and
    // mono 44100 Hz audio.
    QVERIFY(MakeClip(file, {"-c:v", "libx264", "-c:a", "aac", "-b:a", "96k"}, 1.0, 320, 240));

    TVideoFileInfo vfi;
    ReadMediaInfo(file, SystemLibrary(), vfi);
    QCOMPARE(vfi.Format, "MPEG-4");
    QCOMPARE(vfi.NumberOfVideoStreams, 1);
    QCOMPARE(vfi.NumberOfAudioStreams, 1);
    QCOMPARE(vfi.NumberOfDataStreams, 2);
    const TVideoStreamInfo& v = vfi.VideoStreams[0];
    QCOMPARE(v.Codec, "AVC");
    QCOMPARE(v.Width, 320);
    QCOMPARE(v.Height, 240);
    QCOMPARE(v.FPS, 25.0);
    QCOMPARE(v.DARStr, "4:3");
    QCOMPARE(v.Frames, 25u);
    QVERIFY(v.StreamSize > 0 && v.StreamSizeStr.endsWith(QLatin1String(" KB")));
    const TAudioStreamInfo& a = vfi.AudioStreams[0];
    QVERIFY(a.Codec.startsWith(QLatin1String("AAC")));
    QCOMPARE(a.SamplingRate, 44100);
    QCOMPARE(a.Channels, 1);
    // The playing time may be up to 50 ms either side of 1000 ms.
    QVERIFY(qAbs(vfi.Duration - 1000) <= 50);
    QVERIFY(vfi.MediaInfoFull.contains(QStringLiteral("clip ä 1.mp4")));
    QVERIFY(vfi.MediaInfoFull.contains(QLatin1String("AVC")));
    // The FFmpeg-only fields stay untouched.
    QVERIFY(vfi.FileName.isEmpty() && vfi.FileSize == 0 && !v.Exists && v.PixelFormat.isEmpty());
}

void TestMediaInfo::unusableInputLeavesRecord()
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.mp4"));
    WriteBytes(empty, {});
    const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
    // A real clip without audio, paired below with library paths that cannot be used.
    QVERIFY(MakeClip(clip, {"-c:v", "libx264", "-an"}, 0.2));

    TVideoFileInfo before;
    before.FileName = QStringLiteral("keep");
    before.VideoStreams[0].Codec = QStringLiteral("h264");
    before.NumberOfVideoStreams = 1;

    const struct
    {
        QString file, lib;
    } cases[] = {
        {empty, SystemLibrary()},                       // an empty file
        {dir.filePath("missing.mp4"), SystemLibrary()}, // a missing file
        {dir.path(), SystemLibrary()},                  // a folder is no media file
        {clip, dir.filePath("missing.so")},             // no library at the path
        {clip, QString()},                              // no library configured
        {clip, empty},                                  // a file that is no library
    };
    for (const auto& c : cases) {
        // Each case starts from a copy of before and must leave every field equal to it, FileName
        // included.
        TVideoFileInfo vfi = before;
        ReadMediaInfo(c.file, c.lib, vfi);
        QVERIFY2(vfi == before, qPrintable(c.file + " / " + c.lib));
    }
    // MediaFileSize gives 0 both for an empty file and for a folder.
    QCOMPARE(MediaFileSize(empty), 0);
    QCOMPARE(MediaFileSize(dir.path()), 0);
    QVERIFY(MediaFileSize(clip) > 0);
}

QTEST_GUILESS_MAIN(TestMediaInfo)
#include "test_mediainfo.moc"
