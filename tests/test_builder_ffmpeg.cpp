// Every codec, preset, two-pass mode and filter the builder offers, run through the real FFmpeg: it must accept
// the arguments, and ffprobe must read the result with the expected codecs.

#include "core/appparams.h"
#include "encoder/builder.h"
#include "encoder/encodersettings.h"
#include "media/videofileinfo.h"

#include "testsupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace crvn;
using namespace crvn::test;

using Tweak = std::function<void(EncoderSettings&)>;
// Registers the callback type with Qt's meta-type system so a QTest data column can hold it and
// QFETCH can return it. An empty Tweak is the marker that selects the odd-size clip in convert.
Q_DECLARE_METATYPE(Tweak)

namespace {

// A default-constructed value, with empty codec names, a zero size and no title, is also what
// Probe returns when ffprobe fails.
struct TProbe
{
    QString Video, Audio; ///< codec names, empty when the stream is missing
    int Width = 0, Height = 0;
    QString Title;
};

// Asks ffprobe for JSON limited to each stream's type, codec name and size plus the container's
// title tag, then keeps the first video and the first audio stream. A non-zero ffprobe exit
// returns an empty TProbe, so a failed probe shows up as a codec mismatch in convert rather than
// here.
TProbe Probe(const QString& file)
{
    QString out;
    if (RunProgram(FFprobePath(),
                   {"-v", "error", "-show_entries", "stream=codec_type,codec_name,width,height:format_tags=title",
                    "-of", "json", file},
                   &out) != 0)
        return {};
    const QJsonObject root = QJsonDocument::fromJson(out.toUtf8()).object();
    TProbe p;
    for (const QJsonValue& s : root.value(QLatin1String("streams")).toArray()) {
        const QJsonObject o = s.toObject();
        // The isEmpty checks keep only the first stream of each kind; any later stream of the same
        // type is ignored.
        if (o.value(QLatin1String("codec_type")).toString() == QLatin1String("video") && p.Video.isEmpty()) {
            p.Video = o.value(QLatin1String("codec_name")).toString();
            p.Width = o.value(QLatin1String("width")).toInt();
            p.Height = o.value(QLatin1String("height")).toInt();
        } else if (o.value(QLatin1String("codec_type")).toString() == QLatin1String("audio") && p.Audio.isEmpty()) {
            p.Audio = o.value(QLatin1String("codec_name")).toString();
        }
    }
    // A missing format or tags object converts to an empty object, so a file without a title gives
    // an empty string instead of failing.
    p.Title = root.value(QLatin1String("format"))
                  .toObject()
                  .value(QLatin1String("tags"))
                  .toObject()
                  .value(QLatin1String("title"))
                  .toString();
    return p;
}

// The analysis of the generated clip, as the analysis would report it.
TVideoFileInfo ClipInfo(int width, int height)
{
    // Only the first video and audio slots are filled, and the counts say one stream each. Width
    // and height are cast to std::uint16_t, which the 160 x 120 and 161 x 121 sizes used here fit
    // easily.
    TVideoFileInfo src;
    src.NumberOfVideoStreams = 1;
    TVideoStreamInfo& v = src.VideoStreams[0];
    v.Exists = true;
    v.Width = std::uint16_t(width);
    v.Height = std::uint16_t(height);
    v.FPS = 25;
    v.Bitrate = 200;
    v.BitsPerPixel = 0.4;
    v.ScanType = QStringLiteral("Progressive");
    v.StreamIndex = 0;
    src.NumberOfAudioStreams = 1;
    TAudioStreamInfo& a = src.AudioStreams[0];
    a.Exists = true;
    a.Channels = 1;
    a.SamplingRate = 44100;
    a.Bitrate = 64;
    a.StreamIndex = 1;
    return src;
}

} // namespace

class TestBuilderFFmpeg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void convert_data();
    void convert();
    void cliCommandAnalysesTheFile();

private:
    QTemporaryDir m_dir;
    QString m_clip;    // 160 x 120, MPEG-4 video and MP3 audio in AVI, so both streams can be copied
    QString m_oddClip; // 161 x 121, lossless video in Matroska
};

void TestBuilderFFmpeg::initTestCase()
{
    if (FFmpegPath().isEmpty() || FFprobePath().isEmpty())
        QSKIP("ffmpeg and ffprobe are needed");
    QVERIFY(m_dir.isValid());
    // The builder uses the application-wide FFmpeg path, so it is set before any command is built.
    AppParams.ffmpeg = FFmpegPath();
    // A name that would be an option, a protocol or shell syntax if it were not a single argument.
    m_clip = m_dir.filePath(QStringLiteral("-in $(x); 'a' \"b\" file:c.avi"));
    // Every convert row depends on these clips, so a failure here stops the whole test case.
    QVERIFY(MakeClip(m_clip, {"-c:v", "mpeg4", "-c:a", "libmp3lame"}, 1.0, 160, 120));
    m_oddClip = m_dir.filePath(QStringLiteral("odd.mkv"));
    QVERIFY(MakeClip(m_oddClip, {"-c:v", "ffv1", "-c:a", "pcm_s16le"}, 1.0, 161, 121));
}

// Each row holds a Tweak applied to default EncoderSettings, followed by what ffprobe must then
// report for the output.
void TestBuilderFFmpeg::convert_data()
{
    QTest::addColumn<Tweak>("tweak");
    QTest::addColumn<QString>("video"); // expected codec names; "" = no such stream
    QTest::addColumn<QString>("audio");
    QTest::addColumn<QSize>("size"); // expected picture size; empty = not checked

    // Expected ffprobe names by AVI codec index. Indexes 0, 3 and 9 all report mpeg4, because
    // different encoders can write the same format.
    const char* aviVideo[] = {"mpeg4", "msmpeg4v3", "h264",  "mpeg4",   "msmpeg4v2",
                              "wmv1",  "wmv2",      "mjpeg", "huffyuv", "mpeg4"};
    // Adding an AVI codec without adding its expected name fails at compile time instead of
    // silently skipping a row.
    static_assert(std::size(aviVideo) == AviVideoCodecCount);
    for (int i = 0; i < AviVideoCodecCount; ++i)
        QTest::addRow("AVI video %d %s", i, AviVideoCodecs[i].Encoder.data())
            << Tweak([i](EncoderSettings& es) { es.cbAviVideoCodec = i; }) << aviVideo[i] << "mp3" << QSize(160, 120);

    // Index 8 expects mp3, the same codec as the source clip's audio.
    const char* audio[] = {"mp3", "mp3", "mp2", "ac3", "aac", "wmav1", "wmav2", "pcm_s16le", "mp3"};
    static_assert(std::size(audio) == AudioCodecCount);
    for (int i = 0; i < AudioCodecCount; ++i)
        QTest::addRow("audio %d %s", i, AudioCodecs[i].Selected)
            << Tweak([i](EncoderSettings& es) { es.cbAudioCodec = i; }) << "mpeg4" << audio[i] << QSize();

    QTest::newRow("MPEG-1") << Tweak([](EncoderSettings& es) { es.pcVideoFormat = tsMpg; }) << "mpeg1video"
                            << "mp2" << QSize(160, 120);
    QTest::newRow("MPEG-2") << Tweak([](EncoderSettings& es) {
        es.pcVideoFormat = tsMpg;
        // Version index 1 selects MPEG-2; the plain MPEG-1 row above leaves it at its default.
        es.cbMpegVersion = 1;
    }) << "mpeg2video"
                            << "mp2" << QSize(160, 120);
    QTest::newRow("PAL DVD") << Tweak([](EncoderSettings& es) {
        es.pcVideoFormat = tsMpg;
        // The DVD presets force their own frame size, 720 x 576 for PAL and 720 x 480 for NTSC,
        // whatever the source is.
        es.cbMpgVideo = 0;
    }) << "mpeg2video"
                             << "ac3" << QSize(720, 576);
    QTest::newRow("NTSC DVD") << Tweak([](EncoderSettings& es) {
        es.pcVideoFormat = tsMpg;
        es.cbMpgVideo = 1;
    }) << "mpeg2video"
                              << "ac3" << QSize(720, 480);

    QTest::newRow("two-pass Xvid") << Tweak([](EncoderSettings& es) { es.chAviVideo2Pass = true; }) << "mpeg4"
                                   << "mp3" << QSize();
    QTest::newRow("two-pass H.264") << Tweak([](EncoderSettings& es) {
        es.cbAviVideoCodec = 2;
        es.chAviVideo2Pass = true;
    }) << "h264"
                                    << "mp3" << QSize();
    QTest::newRow("two-pass MPEG-2") << Tweak([](EncoderSettings& es) {
        es.pcVideoFormat = tsMpg;
        es.cbMpegVersion = 1;
        es.chMpgVideo2Pass = true;
        // The frame rate is given with a comma as the decimal separator, as a list entry would
        // hold it.
        es.cbMpgVideoFPS = QStringLiteral("29,97");
    }) << "mpeg2video"
                                     << "mp2" << QSize();

    // Crops 16 pixels from each side and 8 from the top and bottom, then scales to a custom 96 x
    // 72. This row is the only one that sets meParams.
    QTest::newRow("every filter and option") << Tweak([](EncoderSettings& es) {
        es.cbAviVideoBitrate = QStringLiteral("300");
        es.cbAviVideoFPS = QStringLiteral("15");
        es.cbAviVideoAspect = QStringLiteral("16:9");
        es.cbAudioCodec = 3;
        es.cbAudioBitrate = QStringLiteral("128");
        es.cbAudioSampling = QStringLiteral("48000");
        es.cbAudioChannels = 2;
        es.tbAudioVolume = 150;
        es.cbAudioTrackNo = 1;
        es.cbInterlacing = 1;
        es.udCropTop = 8;
        es.udCropBottom = 8;
        es.udCropLeft = 16;
        es.udCropRight = 16;
        es.cbResolution = 1;
        es.udResWidth = 96;
        es.udResHeight = 72;
        es.chVideoFourcc = true;
        es.cbVideoTag = QStringLiteral("DX50");
        es.chBrightness = true;
        es.tbBrightness = 3;
        es.chSaturation = true;
        es.tbSaturation = 15;
        es.chFlipHorizontal = true;
        es.chFlipVertical = true;
        es.chNegative = true;
        es.chRotate = true;
        es.cbRotate = QStringLiteral("90");
        es.chConvertColors = true;
        es.cbConvertColors = 1;
        // The quoted title must reach FFmpeg as a single argument without its quotes; convert
        // checks that by reading the probed title back.
        es.meParams = QStringLiteral("-metadata title=\"two words\"");
    }) << "mpeg4"
                                             << "ac3" << QSize(96, 72);
    QTest::newRow("list entry by percentage") << Tweak([](EncoderSettings& es) {
        // This replaces the global resolution list. convert restores the built-in list both before
        // applying the next row's tweak and after a passing row.
        EncoderLists.Resolutions = {QStringLiteral("50%")};
        es.cbResolution = 2;
    }) << "mpeg4"
                                              << "mp3" << QSize(80, 64);
    QTest::newRow("audio only") << Tweak([](EncoderSettings& es) { es.chAviVideoDontCopy = true; }) << ""
                                << "mp3" << QSize();
    QTest::newRow("audio copy with a volume") << Tweak([](EncoderSettings& es) {
        es.cbAudioCodec = 8;
        es.tbAudioVolume = 150;
    }) << "mpeg4"
                                              << "mp3" << QSize();
    QTest::newRow("video only") << Tweak([](EncoderSettings& es) { es.chAudioDontCopy = true; }) << "mpeg4"
                                << "" << QSize();
    // With an empty Tweak, convert uses the 161 x 121 clip, and each odd dimension is expected to
    // come out one pixel larger.
    QTest::newRow("odd source size") << Tweak({}) << "mpeg4"
                                     << "mp3" << QSize(162, 122);
}

void TestBuilderFFmpeg::convert()
{
    QFETCH(Tweak, tweak);
    QFETCH(QString, video);
    QFETCH(QString, audio);
    QFETCH(QSize, size);

    // Testing the std::function for emptiness is what selects the odd clip and its matching
    // analysis.
    const bool odd = !tweak;
    EncoderSettings es;
    // This reset runs before the tweak because a failed QVERIFY returns early and skips the reset
    // at the end, which would leave a previous row's list in place.
    EncoderLists.Resolutions = BuiltInResolutions();
    if (tweak)
        tweak(es);
    const TVideoFileInfo src = odd ? ClipInfo(161, 121) : ClipInfo(160, 120);
    const QString in = odd ? m_oddClip : m_clip;
    // The output name starts with a dash and holds spaces and quotes, like the input name. Slashes
    // in the data tag are replaced so they cannot act as folder separators.
    const QString out = m_dir.filePath(QStringLiteral("-out %1 'x'.").arg(QTest::currentDataTag()).replace('/', '_') +
                                       GetExt(es, false));

    const TCommandGroups g = BuildCommandGroups(es, src);
    QVERIFY(!g.Failed);
    QTemporaryDir work; // two-pass statistics land in the working folder
    // A two-pass run calls CommandArguments with pass 1 and then pass 2; a single run uses pass 0.
    const QList<int> passes = IsTwoPass(es) ? QList<int>{1, 2} : QList<int>{0};
    for (int pass : passes) {
        const QStringList args = CommandArguments(g, in, out, pass);
        QProcess p;
        p.setWorkingDirectory(work.path());
        p.setProcessChannelMode(QProcess::MergedChannels);
        // -nostdin keeps FFmpeg from reading standard input, which a test run has no use for.
        p.start(FFmpegPath(), QStringList{"-hide_banner", "-nostdin"} + args);
        QVERIFY(p.waitForFinished(60000));
        // On failure, the message shows the builder's text form of the command followed by
        // FFmpeg's merged output.
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
                 qPrintable(CommandLineText(g, in, out, pass) + QLatin1Char('\n') + QString::fromUtf8(p.readAll())));
    }

    const TProbe probe = Probe(out);
    QCOMPARE(probe.Video, video);
    QCOMPARE(probe.Audio, audio);
    // An empty QSize in the data means the picture size is not checked.
    if (!size.isEmpty())
        QCOMPARE(QSize(probe.Width, probe.Height), size);
    if (!es.meParams.isEmpty())
        QCOMPARE(probe.Title, QStringLiteral("two words"));
    EncoderLists.Resolutions = BuiltInResolutions();
}

// Runs the separately built command-line tool on the awkwardly named clip and checks the text it
// prints. The clip path is expected verbatim between double quotes, followed by the settings the
// tool chose from its own analysis, with the output left as a placeholder.
void TestBuilderFFmpeg::cliCommandAnalysesTheFile()
{
    const QString cli = QCoreApplication::applicationDirPath() + QStringLiteral("/corvana-cli");
    // The tool is looked for next to the test binary; if it is not there or cannot be run, the
    // test is skipped rather than failed.
    if (!QFileInfo(cli).isExecutable())
        QSKIP("corvana-cli is not built");
    QString out;
    QCOMPARE(RunProgram(cli, {"--ffmpeg", FFmpegPath(), "command", m_clip}, &out), 0);
    QVERIFY2(out.startsWith(QStringLiteral("-y -i \"%1\" -c:v libxvid -b:v ").arg(m_clip)), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral(" -r 25.000 -c:a libmp3lame ")), qPrintable(out));
    QVERIFY2(out.endsWith(QStringLiteral(" <output_file>\n")), qPrintable(out));
}

QTEST_GUILESS_MAIN(TestBuilderFFmpeg)
#include "test_builder_ffmpeg.moc"
