// The FFmpeg command-line builder: the argument groups, automatic values, validation, profile name maps and the
// command assembly (display text, argument vector, preview).

#include "core/appparams.h"
#include "core/notifier.h"
#include "encoder/builder.h"
#include "encoder/encodersettings.h"
#include "lang/appstrings.h"
#include "media/videofileinfo.h"

#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace crvn;
using namespace crvn::test;

using Tweak = std::function<void(EncoderSettings&, TVideoFileInfo&)>;
// Registered so that QTest data columns can hold a lambda that edits the settings and the source
// before a row's group is built.
Q_DECLARE_METATYPE(Tweak)

namespace {

// Collects notifier messages for comparison. QCOMPARE inside Notify fails the running test and
// returns before recording when a message is not a warning.
class RecordingNotifier final : public Notifier
{
public:
    void Notify(MessageKind kind, const QString& text) override
    {
        QCOMPARE(kind, MessageKind::Warning);
        Messages << text;
    }
    // Cleared in init and between phases of a test. Groups and previews expect it to stay empty
    // unless a typed value is invalid.
    QStringList Messages;
};

// A 640 x 360, 25 fps source with 1000 kbit/s at 0.2 bits per pixel and one stereo 44.1 kHz, 128 kbit/s track.
TVideoFileInfo Source()
{
    TVideoFileInfo src;
    src.NumberOfVideoStreams = 1;
    TVideoStreamInfo& v = src.VideoStreams[0];
    v.Exists = true;
    v.Width = 640;
    v.Height = 360;
    v.FPS = 25;
    v.Bitrate = 1000;
    // At 0.2 bits per pixel this source stays below the 0.3 factor the AVI rows use, so its own
    // 1000 kbit/s is kept.
    v.BitsPerPixel = 0.2;
    v.StreamIndex = 0;
    src.NumberOfAudioStreams = 1;
    TAudioStreamInfo& a = src.AudioStreams[0];
    a.Exists = true;
    a.Channels = 2;
    a.SamplingRate = 44100;
    a.Bitrate = 128;
    a.StreamIndex = 1;
    return src;
}

// Switches to the MPEG page and picks a preset by index. The rows show 0 giving pal-dvd, 1
// ntsc-dvd and 2 mpeg1video.
void Mpg(EncoderSettings& es, int preset)
{
    es.pcVideoFormat = tsMpg;
    es.cbMpgVideo = preset;
}

// Maps a short group name to its builder function. Every group except ADD is trimmed, because
// ADD's expected text keeps the blank placed before each extra line. An unknown name ends the
// whole run through qFatal.
QString Group(const QString& name, const EncoderSettings& es, const TVideoFileInfo& src)
{
    if (name == QLatin1String("VC"))
        return GetVideoCodecStr(es).trimmed();
    if (name == QLatin1String("VP"))
        return GetVideoParamsStr(es, src).trimmed();
    if (name == QLatin1String("AC"))
        return GetAudioCodecStr(es, src).trimmed();
    if (name == QLatin1String("AP"))
        return GetAudioParamsStr(es, src).trimmed();
    if (name == QLatin1String("ADV"))
        return GetAdvancedParamsStr(es, src).trimmed();
    if (name == QLatin1String("ADD"))
        return GetAdditionalParamsStr(es);
    qFatal("unknown group");
}

} // namespace

// Checks the command builder against hand-made sources. Only cliCommand, and one optional check in
// aacFollowsFFmpeg, need built or installed programs.
class TestBuilder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void groups_data();
    void groups();
    void invalidTypedValues_data();
    void invalidTypedValues();
    void numbersIgnoreLocale();
    void threads_data();
    void threads();
    void aacFollowsFFmpeg();
    void autoVideoBitrates();
    void autoAudioBitrate_data();
    void autoAudioBitrate();
    void maxAudioBitrate();
    void resolutionEntries_data();
    void resolutionEntries();
    void audioBitratesInfoFile();
    void profileNames();
    void twoPassRule();
    void commandText();
    void commandArguments();
    void preview_data();
    void preview();
    void cliCommand();

private:
    // Installed as the notifier by init before every test and removed by cleanup.
    RecordingNotifier m_notes;
    // Holds the absent FFmpeg path, the fake FFmpeg script and the written info file.
    QTemporaryDir m_dir;
};

void TestBuilder::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // No FFmpeg to ask: AAC uses the native encoder.
    AppParams.ffmpeg = m_dir.filePath(QStringLiteral("no-ffmpeg"));
    // With eight processors the automatic thread count comes out as -threads 4, which the preview
    // rows expect. threads() puts this value back after its own.
    SetProcessorCountOverride(8);
}

void TestBuilder::init()
{
    m_notes.Messages.clear();
    SetNotifier(&m_notes);
}

void TestBuilder::cleanup()
{
    SetNotifier(nullptr);
    // Restores what tests may change: the C locale that numbersIgnoreLocale replaces, and the
    // built-in resolution list.
    QLocale::setDefault(QLocale::c());
    EncoderLists.Resolutions = BuiltInResolutions();
}

void TestBuilder::groups_data()
{
    QTest::addColumn<Tweak>("tweak");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("expected");
    const auto none = [](EncoderSettings&, TVideoFileInfo&) {};
    // Each row pairs a tweak with a group name and its expected trimmed text. The tweak runs on
    // default settings and on Source().
    const auto row = [](const char* name, const char* group, const char* expected, Tweak t) {
        QTest::newRow(name) << t << QString::fromLatin1(group) << QString::fromLatin1(expected);
    };

    // Xvid with the defaults; the source's bit rate is below 0.3 bits per pixel, so it is kept.
    row("xvid VC", "VC", "-c:v libxvid", none);
    // The source's 0.2 bpp is below 0.3, so the bit rate stays at 1000. The frame rate 25 is
    // written with three decimals.
    row("xvid VP", "VP", "-b:v 1000k -r 25.000", none);
    row("xvid AC", "AC", "-c:a libmp3lame", none);
    row("xvid AP", "AP", "-b:a 128k -async 1", none);
    row("xvid ADV", "ADV", "", none);
    // Worked: 0.3 × 640 × 360 × 25 / 1000 = 1728, used once the source's 0.5 bpp exceeds 0.3.
    row("above 0.3 bpp", "VP", "-b:v 1728k -r 25.000",
        [](auto&, auto& src) { src.VideoStreams[0].BitsPerPixel = 0.5; });
    // A list entry: the automatic bit rate follows the new size.
    const auto qvga = [](EncoderSettings& es, TVideoFileInfo&) { es.cbResolution = 2 + 5; };
    // List index 2 + 5 = 7 scales to 320 × 240, and the source's 0.2 bpp gives 0.2 × 320 × 240 ×
    // 25 / 1000 = 384.
    row("QVGA VP", "VP", "-b:v 384k -r 25.000", qvga);
    row("QVGA ADV", "ADV", "-vf scale=320:240", qvga);
    // Custom size index 1: each odd side goes up by one, so 321 × 239 becomes 322:240.
    row("custom size, odd values raised", "ADV", "-vf scale=322:240", [](auto& es, auto&) {
        es.cbResolution = 1;
        es.udResWidth = 321;
        es.udResHeight = 239;
    });
    row("list index past the end is Auto", "ADV", "", [](auto& es, auto&) { es.cbResolution = 99; });
    // With Auto, the odd 853 × 480 source gets -s 854x480 so that both sides are even, and the bit
    // rate stays at the source's.
    row("853x480 resolution Auto", "VP", "-b:v 1000k -r 25.000 -s 854x480", [](auto&, auto& src) {
        src.VideoStreams[0].Width = 853;
        src.VideoStreams[0].Height = 480;
    });
    // A list entry replaces the odd size, so no -s appears and the bit rate follows 320 × 240, as
    // in the QVGA row.
    row("odd size with a list entry", "VP", "-b:v 384k -r 25.000", [](auto& es, auto& src) {
        src.VideoStreams[0].Width = 853;
        es.cbResolution = 2 + 5;
    });
    // Typed values are trimmed. The typed rate is written as typed, without the three decimals the
    // automatic rate gets.
    row("typed bit rate and rate", "VP", "-b:v 1500k -r 23.976", [](auto& es, auto&) {
        es.cbAviVideoBitrate = QStringLiteral(" 1500 ");
        es.cbAviVideoFPS = QStringLiteral("23.976");
    });
    // A comma decimal is read as a point, so 29,97 becomes -r 29.97.
    row("typed rate with comma", "VP", "-b:v 1000k -r 29.97",
        [](auto& es, auto&) { es.cbAviVideoFPS = QStringLiteral("29,97"); });
    // Two-pass Xvid puts -q:v 9 before the bit rate.
    row("xvid 2-pass", "VP", "-q:v 9 -b:v 1000k -r 25.000", [](auto& es, auto&) { es.chAviVideo2Pass = true; });
    row("HuffYUV has no bit rate", "VP", "-r 25.000", [](auto& es, auto&) { es.cbAviVideoCodec = 8; });
    row("copy VC", "VC", "-c:v copy", [](auto& es, auto&) { es.cbAviVideoCodec = 9; });
    // Copying video (index 9) writes no automatic bit rate or rate. Only a typed frame rate is
    // passed on, as the next row shows.
    row("copy keeps a typed rate only", "VP", "", [](auto& es, auto&) { es.cbAviVideoCodec = 9; });
    row("copy with typed rate", "VP", "-r 25", [](auto& es, auto&) {
        es.cbAviVideoCodec = 9;
        es.cbAviVideoFPS = QStringLiteral("25");
    });
    // An index past the video codec list falls back to libxvid, the codec at index 0.
    row("codec index outside", "VC", "-c:v libxvid", [](auto& es, auto&) { es.cbAviVideoCodec = 42; });
    row("AVI no video VC", "VC", "-vn", [](auto& es, auto&) { es.chAviVideoDontCopy = true; });
    row("AVI no video VP", "VP", "", [](auto& es, auto&) { es.chAviVideoDontCopy = true; });

    // MPEG page.
    const auto pal = [](EncoderSettings& es, TVideoFileInfo&) { Mpg(es, 0); };
    // The DVD target sets the codecs itself, so VP and AC are empty and only the audio parameters
    // remain.
    row("PAL DVD VC", "VC", "-target pal-dvd", pal);
    row("PAL DVD VP", "VP", "", pal);
    row("PAL DVD AC", "AC", "", pal);
    row("PAL DVD AP", "AP", "-b:a 128k -ac 2 -async 1", pal);
    // Under a DVD target, the resolution, crop and deinterlacing settings add nothing while negate
    // still does.
    row("PAL DVD filters stay", "ADV", "-vf negate", [](auto& es, auto&) {
        Mpg(es, 0);
        es.chNegative = true;
        es.cbResolution = 7;
        es.udCropTop = 8;
        es.cbInterlacing = 1;
    });
    row("NTSC DVD VC", "VC", "-target ntsc-dvd", [](auto& es, auto&) { Mpg(es, 1); });
    const auto mpeg1 = [](EncoderSettings& es, TVideoFileInfo&) { Mpg(es, 2); };
    row("MPEG-1 VC", "VC", "-c:v mpeg1video", mpeg1);
    // MPEG-1 uses factor 0.5: 0.5 × 640 × 360 × 25 / 1000 = 2880 once the source's 0.8 bpp exceeds
    // it. No -r is written.
    row("MPEG-1 VP: factor 0.5, no rate", "VP", "-b:v 2880k", [](auto& es, auto& src) {
        Mpg(es, 2);
        src.VideoStreams[0].BitsPerPixel = 0.8;
    });
    row("MPEG-1 AC", "AC", "-c:a mp2", mpeg1);
    // A 500k source with MP2 is cut to 384k, and stereo is written as -ac 2.
    row("MPEG-1 AP", "AP", "-b:a 384k -ac 2 -async 1", [](auto& es, auto& src) {
        Mpg(es, 2);
        src.AudioStreams[0].Bitrate = 500;
    });
    // On MPEG with version index 1, typed bit rate and rate pass through as typed, the rate
    // without added decimals.
    row("MPEG-2 typed", "VP", "-b:v 6000k -r 25", [](auto& es, auto&) {
        Mpg(es, 2);
        es.cbMpegVersion = 1;
        es.cbMpgVideoBitrate = QStringLiteral("6000");
        es.cbMpgVideoFPS = QStringLiteral("25");
    });
    row("MPEG no video", "VC", "-vn", [](auto& es, auto&) {
        Mpg(es, 2);
        es.chMpgVideoDontCopy = true;
    });
    row("MPEG no audio", "AC", "-an", [](auto& es, auto&) {
        Mpg(es, 2);
        es.chAudioDontCopy = true;
    });

    // Audio.
    const auto sixChannels = [](EncoderSettings&, TVideoFileInfo& src) {
        src.AudioStreams[0].Channels = 6;
        src.AudioStreams[0].SamplingRate = 48000;
        src.AudioStreams[0].Bitrate = 700;
    };
    row("auto codec, 6 channels AC", "AC", "-c:a ac3", sixChannels);
    row("auto codec, 6 channels AP uses the AC3 maximum", "AP", "-b:a 640k -async 1", sixChannels);
    // Channel entry 3 writes -ac 6 and makes the automatic codec pick AC3 even for this stereo
    // source, which keeps its 128k.
    row("auto codec, 6 channels chosen", "AC", "-c:a ac3", [](auto& es, auto&) { es.cbAudioChannels = 3; });
    row("6 channels chosen AP", "AP", "-b:a 128k -ac 6 -async 1", [](auto& es, auto&) { es.cbAudioChannels = 3; });
    // MP3 at 44.1 kHz tops out at 320k, so 500 becomes 320, and the six source channels are mixed
    // down with -ac 2.
    row("MP3 from 6 channels mixes down", "AP", "-b:a 320k -ac 2 -async 1", [](auto& es, auto& src) {
        es.cbAudioCodec = 1;
        src.AudioStreams[0].Channels = 6;
        src.AudioStreams[0].Bitrate = 500;
    });
    // Track number 2 selects the second audio stream, and its six channels, not the first track's
    // two, cause the -ac 2 mix-down.
    row("mix-down follows the chosen track", "AP", "-b:a 128k -ac 2 -async 1", [](auto& es, auto& src) {
        es.cbAudioCodec = 6;
        src.NumberOfAudioStreams = 2;
        src.AudioStreams[1].Channels = 6;
        es.cbAudioTrackNo = 2;
    });
    // Volume 150 becomes the factor 1.50, and channel entry 1 writes -ac 1.
    row("typed bit rate, rate, channels, volume", "AP", "-b:a 192k -ar 48000 -ac 1 -af volume=1.50 -async 1",
        [](auto& es, auto&) {
            es.cbAudioCodec = 3;
            es.cbAudioBitrate = QStringLiteral("192");
            es.cbAudioSampling = QStringLiteral("48000");
            es.cbAudioChannels = 1;
            es.tbAudioVolume = 150;
        });
    // Volume 25 becomes the factor 0.25.
    row("quiet", "AP", "-b:a 128k -af volume=0.25 -async 1", [](auto& es, auto&) { es.tbAudioVolume = 25; });
    row("WMA v2 takes the bit rate", "AP", "-b:a 64k -async 1", [](auto& es, auto&) {
        es.cbAudioCodec = 6;
        es.cbAudioBitrate = QStringLiteral("64");
    });
    // With PCM (index 7) the bit rate text is never checked, so "nonsense" raises no warning. Only
    // the sampling rate is written.
    row("PCM has no bit rate", "AP", "-ar 22050 -async 1", [](auto& es, auto&) {
        es.cbAudioCodec = 7;
        es.cbAudioBitrate = QStringLiteral("nonsense");
        es.cbAudioSampling = QStringLiteral("22050");
    });
    // Copy (index 8) writes neither bit rate nor sampling rate. invalidTypedValues shows the typed
    // rate is still validated.
    row("copy has no bit rate or rate", "AP", "-async 1", [](auto& es, auto&) {
        es.cbAudioCodec = 8;
        es.cbAudioSampling = QStringLiteral("22050");
    });
    // The expected empty group shows that a tag holding a blank is left out entirely.
    row("a tag with a blank is never split", "ADV", "", [](auto& es, auto&) {
        es.chVideoFourcc = true;
        es.cbVideoTag = QStringLiteral("XV ID");
    });
    row("copy takes no volume filter", "AP", "-async 1", [](auto& es, auto&) {
        es.cbAudioCodec = 8;
        es.tbAudioVolume = 150;
    });
    row("copy AC", "AC", "-c:a copy", [](auto& es, auto&) { es.cbAudioCodec = 8; });
    row("no audio AC", "AC", "-an", [](auto& es, auto&) { es.chAudioDontCopy = true; });
    row("no audio AP", "AP", "", [](auto& es, auto&) { es.chAudioDontCopy = true; });

    // Advanced group.
    row("track 2 of 2", "ADV", "-map 0:0 -map 0:2", [](auto& es, auto& src) {
        src.NumberOfAudioStreams = 2;
        src.AudioStreams[1].StreamIndex = 2;
        es.cbAudioTrackNo = 2;
    });
    // A track number past the audio stream count adds no -map at all.
    row("track 3 of 2 maps nothing", "ADV", "", [](auto& es, auto& src) {
        src.NumberOfAudioStreams = 2;
        es.cbAudioTrackNo = 3;
    });
    // With video dropped, only the audio stream's index is mapped.
    row("track without video kept", "ADV", "-map 0:1", [](auto& es, auto&) {
        es.cbAudioTrackNo = 1;
        es.chAviVideoDontCopy = true;
    });
    // Blanks are trimmed and the colon becomes a slash, so " 4 : 3 " gives setdar=4/3. A plain
    // number such as 1.85 goes through unchanged.
    row("aspect 4 : 3", "ADV", "-vf setdar=4/3",
        [](auto& es, auto&) { es.cbAviVideoAspect = QStringLiteral(" 4 : 3 "); });
    row("aspect 16:10", "ADV", "-vf setdar=16/10",
        [](auto& es, auto&) { es.cbAviVideoAspect = QStringLiteral("16:10"); });
    row("aspect 1.85", "ADV", "-vf setdar=1.85", [](auto& es, auto&) { es.cbAviVideoAspect = QStringLiteral("1.85"); });
    row("aspect auto in lower case", "ADV", "", [](auto& es, auto&) { es.cbAviVideoAspect = QStringLiteral("auto"); });
    row("aspect not for HuffYUV", "ADV", "", [](auto& es, auto&) {
        es.cbAviVideoCodec = 8;
        es.cbAviVideoAspect = QStringLiteral("16:9");
    });
    row("saturation 1.0", "ADV", "-vf hue=s=1.0", [](auto& es, auto&) { es.chSaturation = true; });
    // Slider values are tenths: saturation 15 gives s=1.5 and brightness 3 gives b=0.3, joined in
    // one hue filter.
    row("saturation and brightness", "ADV", "-vf hue=s=1.5:b=0.3", [](auto& es, auto&) {
        es.chSaturation = true;
        es.tbSaturation = 15;
        es.chBrightness = true;
        es.tbBrightness = 3;
    });
    row("brightness only", "ADV", "-vf hue=b=-0.5", [](auto& es, auto&) {
        es.chBrightness = true;
        es.tbBrightness = -5;
    });
    // Brightness 0 writes nothing, while saturation at its default still writes s=1.0 in the row
    // above.
    row("brightness at 0 adds nothing", "ADV", "", [](auto& es, auto&) { es.chBrightness = true; });
    row("filters off for copy", "ADV", "", [](auto& es, auto&) {
        es.cbAviVideoCodec = 9;
        es.chSaturation = true;
        es.chNegative = true;
        es.cbResolution = 7;
    });
    // Degrees become radians with four decimals: 90 gives 1.5708, and 180 in the row with every
    // piece gives 3.1416.
    row("rotate 90", "ADV", "-vf rotate=1.5708", [](auto& es, auto&) {
        es.chRotate = true;
        es.cbRotate = QStringLiteral("90");
    });
    row("unreadable rotation", "ADV", "", [](auto& es, auto&) {
        es.chRotate = true;
        es.cbRotate = QStringLiteral("quarter");
    });
    row("grayscale", "ADV", "-vf colorchannelmixer=.3:.4:.3:0:.3:.4:.3:0:.3:.4:.3",
        [](auto& es, auto&) { es.chConvertColors = true; });
    // The scan type is compared after trimming, so " Interlaced " still adds yadif with the
    // default interlacing choice.
    row("interlaced source", "ADV", "-vf yadif",
        [](auto&, auto& src) { src.VideoStreams[0].ScanType = QStringLiteral(" Interlaced "); });
    row("interlaced source kept", "ADV", "", [](auto& es, auto& src) {
        src.VideoStreams[0].ScanType = QStringLiteral("Interlaced");
        es.cbInterlacing = 2;
    });
    row("deinterlacing follows the audio switch", "ADV", "", [](auto& es, auto&) {
        es.cbInterlacing = 1;
        es.chAudioDontCopy = true;
    });
    // The tag switch with no typed tag writes -vtag XVID.
    row("tag", "ADV", "-vtag XVID", [](auto& es, auto&) { es.chVideoFourcc = true; });
    row("tag not for MPEG presets", "ADV", "", [](auto& es, auto&) {
        Mpg(es, 0);
        es.chVideoFourcc = true;
    });
    // Every filter joins one -vf in a fixed order. Crop from 640 × 360 with top 8, bottom 16, left
    // 24 and right 32 gives 640−24−32 = 584 and 360−8−16 = 336 at offset 24:8.
    row("every piece, in order", "ADV",
        "-vf yadif,crop=584:336:24:8,scale=320:180,hue=s=0.8:b=0.2,hflip,vflip,"
        "colorchannelmixer=.393:.769:.189:0:.349:.686:.168:0:.272:.534:.131,negate,rotate=3.1416,setdar=16/9 "
        " -vtag DX50 -map 0:0 -map 0:1",
        [](auto& es, auto& src) {
            src.NumberOfAudioStreams = 1;
            es.cbAudioTrackNo = 1;
            es.chVideoFourcc = true;
            es.cbVideoTag = QStringLiteral("DX50");
            es.cbInterlacing = 1;
            es.udCropTop = 8;
            es.udCropBottom = 16;
            es.udCropLeft = 24;
            es.udCropRight = 32;
            es.cbResolution = 1;
            es.udResWidth = 320;
            es.udResHeight = 180;
            es.chSaturation = true;
            es.tbSaturation = 8;
            es.chBrightness = true;
            es.tbBrightness = 2;
            es.chFlipHorizontal = true;
            es.chFlipVertical = true;
            es.chConvertColors = true;
            es.cbConvertColors = 1;
            es.chNegative = true;
            es.chRotate = true;
            es.cbRotate = QStringLiteral("180");
            es.cbAviVideoAspect = QStringLiteral("16:9");
        });
    // Each line of the extra parameters gets one leading blank and its line end removed, so CR LF
    // and LF both split lines and the group starts with a blank.
    row("extra parameters, one blank before each line", "ADD", " -metadata title=\"a b\" -shortest",
        [](auto& es, auto&) { es.meParams = QStringLiteral("-metadata title=\"a b\"\r\n-shortest\n"); });

    // A source without analysis data still gives a command.
    const auto empty = [](EncoderSettings&, TVideoFileInfo& src) { src = TVideoFileInfo{}; };
    row("empty source VP", "VP", "-b:v 800k -r 0.000", empty);
    row("empty source AP", "AP", "-b:a 96k -async 1", empty);
    // Once a file name is set, an unknown frame rate writes no -r, unlike the empty source above.
    row("file with unknown frame rate: no -r", "VP", "-b:v 800k", [](auto&, auto& src) {
        src = TVideoFileInfo{};
        src.FileName = QStringLiteral("/music/song.mp3");
    });
    row("empty source list entry", "VP", "-b:v 800k -r 0.000", [](auto& es, auto& src) {
        src = TVideoFileInfo{};
        es.cbResolution = 2 + 5;
    });
}

void TestBuilder::groups()
{
    QFETCH(Tweak, tweak);
    QFETCH(QString, group);
    QFETCH(QString, expected);
    EncoderSettings es;
    TVideoFileInfo src = Source();
    // Exactly one group is built and compared. Valid rows must not send any notifier message.
    tweak(es, src);
    QCOMPARE(Group(group, es, src), expected);
    QVERIFY(m_notes.Messages.isEmpty());
}

void TestBuilder::invalidTypedValues_data()
{
    QTest::addColumn<Tweak>("tweak");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("message");

    // Messages give the label, the value exactly as typed with its blanks, CR LF, and then the
    // rule.
    QTest::newRow("AVI bit rate") << Tweak([](auto& es, auto&) { es.cbAviVideoBitrate = QStringLiteral(" 12a "); })
                                  << "VP"
                                  << "Video bitrate:  12a \r\nBitrate must be an integer value!";
    QTest::newRow("AVI bit rate with decimals")
        << Tweak([](auto& es, auto&) { es.cbAviVideoBitrate = QStringLiteral("1000.5"); }) << "VP"
        << "Video bitrate: 1000.5\r\nBitrate must be an integer value!";
    QTest::newRow("AVI frame rate") << Tweak([](auto& es, auto&) { es.cbAviVideoFPS = QStringLiteral("25 fps"); })
                                    << "VP"
                                    << "Video FPS: 25 fps\r\nFPS must be a float value!";
    // The rate is unreadable with both separators, though each separator alone is accepted.
    QTest::newRow("AVI frame rate, two separators")
        << Tweak([](auto& es, auto&) { es.cbAviVideoFPS = QStringLiteral("29.9,7"); }) << "VP"
        << "Video FPS: 29.9,7\r\nFPS must be a float value!";
    QTest::newRow("MPEG bit rate") << Tweak([](auto& es, auto&) {
        Mpg(es, 2);
        es.cbMpgVideoBitrate = QStringLiteral("fast");
    }) << "VP"
                                   << "Video bitrate: fast\r\nBitrate must be an integer value!";
    QTest::newRow("MPEG frame rate") << Tweak([](auto& es, auto&) {
        Mpg(es, 2);
        es.cbMpgVideoFPS = QStringLiteral("x");
    }) << "VP"
                                     << "Video FPS: x\r\nFPS must be a float value!";
    QTest::newRow("audio bit rate") << Tweak([](auto& es, auto&) { es.cbAudioBitrate = QStringLiteral("128k"); })
                                    << "AP"
                                    << "Audio bitrate: 128k\r\nBitrate must be an integer value!";
    QTest::newRow("sampling rate") << Tweak([](auto& es, auto&) { es.cbAudioSampling = QStringLiteral("44.1"); })
                                   << "AP"
                                   << "Audio sampling frequency: 44.1\r\nFrequency must be an integer value!";
    // The sampling rate is validated even for copy, which writes no rate.
    QTest::newRow("sampling rate, even for copy")
        << Tweak([](auto& es, auto&) {
               es.cbAudioCodec = 8;
               es.cbAudioSampling = QStringLiteral("high");
           })
        << "AP"
        << "Audio sampling frequency: high\r\nFrequency must be an integer value!";
}

void TestBuilder::invalidTypedValues()
{
    QFETCH(Tweak, tweak);
    QFETCH(QString, group);
    QFETCH(QString, message);
    EncoderSettings es;
    TVideoFileInfo src = Source();
    tweak(es, src);
    // A failing group returns the text ERROR and sends exactly one warning.
    QCOMPARE(Group(group, es, src), QStringLiteral("ERROR"));
    QCOMPARE(m_notes.Messages, QStringList{message});

    // The assembled command reports the failure once and holds the group as empty.
    m_notes.Messages.clear();
    // Building all groups sets Failed and leaves the failed group empty. The whole build still
    // sends a single warning.
    const TCommandGroups g = BuildCommandGroups(es, src);
    QVERIFY(g.Failed);
    QCOMPARE(group == QLatin1String("VP") ? g.VP : g.AP, QString());
    QCOMPARE(m_notes.Messages.size(), 1);
}

// A German desktop must not turn "25.000" into "25,000".
void TestBuilder::numbersIgnoreLocale()
{
    // German uses a decimal comma, yet every number the builder writes must keep a point.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EncoderSettings es;
    es.tbAudioVolume = 150;
    es.chRotate = true;
    es.cbRotate = QStringLiteral("45");
    es.chSaturation = true;
    es.tbSaturation = 15;
    TVideoFileInfo src = Source();
    src.VideoStreams[0].FPS = 29.97;
    QCOMPARE(Group("VP", es, src), QStringLiteral("-b:v 1000k -r 29.970"));
    QCOMPARE(Group("AP", es, src), QStringLiteral("-b:a 128k -af volume=1.50 -async 1"));
    QCOMPARE(Group("ADV", es, src), QStringLiteral("-vf hue=s=1.5,rotate=0.7854"));
    // A typed 29,97 also becomes 29.97 under the German locale.
    es.cbAviVideoFPS = QStringLiteral("29,97");
    QCOMPARE(Group("VP", es, src), QStringLiteral("-b:v 1000k -r 29.97"));
}

void TestBuilder::threads_data()
{
    QTest::addColumn<int>("processors");
    QTest::addColumn<QString>("threads");
    QTest::addColumn<QString>("expected");
    QTest::newRow("auto, 8 processors") << 8 << "Auto"
                                        << "-threads 4 -b:v 1000k -r 25.000";
    QTest::newRow("auto, 1 processor") << 1 << "Auto"
                                       << "-threads 0 -b:v 1000k -r 25.000";
    QTest::newRow("auto, none reported") << 0 << "Auto"
                                         << "-threads 1 -b:v 1000k -r 25.000";
    QTest::newRow("auto, 64 processors") << 64 << "Auto"
                                         << "-threads 2 -b:v 1000k -r 25.000";
    // A typed count is trimmed. Text that is not a number falls back to the automatic value, which
    // is 4 with eight processors.
    QTest::newRow("typed") << 8 << " 3 "
                           << "-threads 3 -b:v 1000k -r 25.000";
    QTest::newRow("not a number") << 8 << "many"
                                  << "-threads 4 -b:v 1000k -r 25.000";
}

void TestBuilder::threads()
{
    QFETCH(int, processors);
    QFETCH(QString, threads);
    QFETCH(QString, expected);
    SetProcessorCountOverride(processors);
    EncoderSettings es;
    // Index 2 is H.264 in profileNames' table, the codec whose parameter group starts with
    // -threads.
    es.cbAviVideoCodec = 2;
    es.cbAviVideoThreads = threads;
    QCOMPARE(Group("VP", es, Source()), expected);
    // Restored because later tests expect eight processors.
    SetProcessorCountOverride(8);
}

void TestBuilder::aacFollowsFFmpeg()
{
    EncoderSettings es;
    es.cbAudioCodec = 4;
    QCOMPARE(Group("AC", es, Source()), QStringLiteral("-c:a aac")); // no FFmpeg at the path
    // The table row stays that of AAC: 48 kHz allows up to 256.
    TVideoFileInfo src = Source();
    src.AudioStreams[0].SamplingRate = 48000;
    src.AudioStreams[0].Bitrate = 400;
    QCOMPARE(Group("AP", es, src), QStringLiteral("-b:a 256k -async 1"));

    // An FFmpeg that lists libfdk_aac gets it; the answer is kept per path.
    const QString fake = m_dir.filePath(QStringLiteral("ffmpeg-fdk"));
    // The fake program only prints an encoder list that includes libfdk_aac, which is enough for
    // the check.
    WriteBytes(fake, "#!/bin/sh\necho 'Encoders:'\necho ' A..... aac                  AAC'\n"
                     "echo ' A..... libfdk_aac           Fraunhofer FDK AAC (codec aac)'\n");
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString saved = AppParams.ffmpeg;
    AppParams.ffmpeg = fake;
    QCOMPARE(Group("AC", es, Source()), QStringLiteral("-c:a libfdk_aac"));
    // The script is deleted, yet the next query still gives libfdk_aac, so the answer for this
    // path is not asked again.
    QFile::remove(fake);
    QCOMPARE(Group("AC", es, Source()), QStringLiteral("-c:a libfdk_aac"));
    // Put back so that later tests see the absent FFmpeg path again.
    AppParams.ffmpeg = saved;

    if (!FFmpegPath().isEmpty())
        QVERIFY(!FFmpegHasFdkAac(FFmpegPath())); // the distribution's FFmpeg lacks it
}

void TestBuilder::autoVideoBitrates()
{
    TVideoFileInfo src = Source();
    // The source's 0.2 bpp is below 0.3, so its own 1000 is returned.
    QCOMPARE(AutoBitrateFromSource(src, 0.3), std::uint16_t(1000));
    src.VideoStreams[0].BitsPerPixel = 0.5;
    QCOMPARE(AutoBitrateFromSource(src, 0.3), std::uint16_t(1728)); // 0.3 * 640 * 360 * 25 / 1000
    // With the source now at 0.5 bpp, the factor applies: 0.3 × 320 × 240 × 25 / 1000 = 576.
    QCOMPARE(AutoBitrateForSize(src, 0.3, 320, 240), std::uint16_t(576));
    src.VideoStreams[0].FPS = 0;
    QCOMPARE(AutoBitrateForSize(src, 0.3, 320, 240), std::uint16_t(1000)); // falls back to the source's rate
    QCOMPARE(AutoBitrateFromSource(src, 0.3), std::uint16_t(1000));
    // A source with no analysis data gives 800.
    QCOMPARE(AutoBitrateFromSource(TVideoFileInfo{}, 0.3), std::uint16_t(800));

    // Written as 16-bit numbers, like the program always did: 70000 comes out as 4464.
    src.VideoStreams[0].Bitrate = 70000;
    // Truncated to 16 bits: 70000 − 65536 = 4464.
    QCOMPARE(AutoBitrateFromSource(src, 0.3), std::uint16_t(4464));
    QCOMPARE(AutoBitrateForSize(src, 0.3, 0, 0), std::uint16_t(4464));
    src.VideoStreams[0].FPS = 25;
    src.VideoStreams[0].BitsPerPixel = 0.3;
    // 0.3 × 3840 × 2160 × 25 / 1000 = 62208, which fits in 16 bits and so is unchanged.
    QCOMPARE(AutoBitrateForSize(src, 0.3, 3840, 2160), std::uint16_t(62208 % 65536));
    // The source's 0.3 bpp is below factor 0.5, so the result stays 62208.
    QCOMPARE(AutoBitrateForSize(src, 0.5, 3840, 2160), std::uint16_t(62208));
    src.VideoStreams[0].BitsPerPixel = 0.5;
    // At 0.5 bpp: 0.5 × 3840 × 2160 × 25 / 1000 = 103680, and 103680 − 65536 = 38144.
    QCOMPARE(AutoBitrateForSize(src, 0.5, 3840, 2160), std::uint16_t(103680 % 65536));
}

void TestBuilder::autoAudioBitrate_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("expected");
    // The source rate rounds up to the next listed step, at least 96 and at most max. Examples:
    // 100 gives 112 and 64 gives 96.
    QTest::newRow("500, MP3 at 44.1 kHz") << 500 << 320 << 320;
    QTest::newRow("100") << 100 << 320 << 112;
    QTest::newRow("unknown") << 0 << 320 << 96;
    QTest::newRow("below 96") << 64 << 320 << 96;
    QTest::newRow("exact step") << 192 << 320 << 192;
    QTest::newRow("above the list") << 700 << 1000 << 128;
    QTest::newRow("above the maximum") << 700 << 640 << 640;
    QTest::newRow("maximum below 96") << 150 << 96 << 96;
}

void TestBuilder::autoAudioBitrate()
{
    QFETCH(int, source);
    QFETCH(int, max);
    QFETCH(int, expected);
    QCOMPARE(AutoAudioBitrate(source, max), expected);
}

void TestBuilder::maxAudioBitrate()
{
    QCOMPARE(MaxAudioBitrate(QStringLiteral("libmp3lame"), 44100), 320);
    QCOMPARE(MaxAudioBitrate(QStringLiteral("libmp3lame"), 22050), 160);
    QCOMPARE(MaxAudioBitrate(QStringLiteral("MP2"), 48000), 384);
    QCOMPARE(MaxAudioBitrate(QStringLiteral("ac3"), 16000), 320);
    QCOMPARE(MaxAudioBitrate(QStringLiteral("ac3"), 48000), 640);
    QCOMPARE(MaxAudioBitrate(QStringLiteral("libfdk_aac"), 16000), 96);
    QCOMPARE(MaxAudioBitrate(QStringLiteral("aac"), 22050), 128);
    QCOMPARE(MaxAudioBitrate(QStringLiteral("wmav2"), 16000), 640);
    QCOMPARE(MaxAudioBitrate(QStringLiteral("auto"), 48000), 320);
    QCOMPARE(MaxAudioBitrate(QStringLiteral("libmp3lame"), 11025), 320);
    // WMA v1 at 44.1 kHz lacks a 16k step but has 24k.
    QVERIFY(!AudioBitrateAllowed(QStringLiteral("wmav1"), 44100, 16));
    QVERIFY(AudioBitrateAllowed(QStringLiteral("wmav1"), 44100, 24));
    QVERIFY(!AudioBitrateAllowed(QStringLiteral("ac3"), 44100, 100)); // not on the list
}

void TestBuilder::resolutionEntries_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // Sizes round down to a multiple of 8: 852 gives 848 and 500 gives 496. Percentages scale the
    // 1280 × 720 passed in, so 25% gives 320 × 180 and then 176.
    QTest::newRow("HD480 rounds to 8") << "852 x 480 - HD480" << 848 << 480;
    QTest::newRow("no name") << "320x240" << 320 << 240;
    QTest::newRow("upper-case X") << "1000 X 500" << 1000 << 496;
    QTest::newRow("50%") << "50%" << 640 << 360;
    QTest::newRow("25% with a name") << " 25 % - quarter" << 320 << 176;
    QTest::newRow("named 16:9 entry") << "1280 x 720 - HD720 16:9" << 1280 << 720;
    // A missing height reads as 0. Text with no numbers gives 0 × 0.
    QTest::newRow("width only") << "640x" << 640 << 0;
    QTest::newRow("garbage") << "big" << 0 << 0;
}

void TestBuilder::resolutionEntries()
{
    QFETCH(QString, entry);
    QFETCH(int, width);
    QFETCH(int, height);
    QCOMPARE(ParseResolutionEntry(entry, 1280, 720), (TFrameSize{width, height}));
}

void TestBuilder::audioBitratesInfoFile()
{
    const QString text = AudioBitratesInfoText();
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // 6 × 7 + 5 + 1 = 48 lines: each group is a header plus six codec rows. Splitting on CR LF
    // leaves an empty element after the final line end.
    QCOMPARE(lines.size(), 6 * 7 + 5 + 1); // six groups, five blank lines between, the final line end
    QCOMPARE(lines.last(), QString());
    QCOMPARE(lines.mid(0, 8),
             QStringList({
                 "Sampling rate: 16000",
                 " MP3:    8  16  24  32  40  48  56  64  80  96 112 128 160   -   -   -   -   -   -   -   -   -",
                 " MP2:    8  16  24  32  40  48  56  64  80  96 112 128 160   -   -   -   -   -   -   -   -   -",
                 " AC3:    -  16  24  32  40  48  56  64  80  96 112 128 160 192 224 256 320   -   -   -   -   -",
                 " AAC:    8  16  24  32  40  48  56  64  80  96   -   -   -   -   -   -   -   -   -   -   -   -",
                 "WMA1:    -   -  24  32  40  48  56  64  80  96 112 128 160 192 224 256 320 384 448 512 576 640",
                 "WMA2:    -   -  24  32  40  48  56  64  80  96 112 128 160 192 224 256 320 384 448 512 576 640",
                 "",
             }));
    QCOMPARE(lines.at(8), QStringLiteral("Sampling rate: 22050"));
    QCOMPARE(lines.at(40), QStringLiteral("Sampling rate: 48000"));
    QCOMPARE(lines.at(42),
             QStringLiteral(
                 " MP2:    -   -   -  32  40  48  56  64  80  96 112 128 160 192 224 256 320 384   -   -   -   -"));
    QCOMPARE(lines.at(46),
             QStringLiteral(
                 "WMA2:    -   -  24  32  40  48  56  64  80  96 112 128 160 192 224 256 320 384 448 512 576 640"));

    const QString path = m_dir.filePath(QStringLiteral("data/audio_bitrates.txt"));
    // The file is first filled with 5000 bytes, so an equal read-back shows the write replaced the
    // content rather than overlaying or appending.
    WriteBytes(path, QByteArray(5000, 'x'));
    WriteAudioBitratesInfo(path);
    QCOMPARE(ReadBytes(path), text.toLatin1());
    // A missing parent directory raises std::system_error instead of being created.
    QVERIFY_THROWS_EXCEPTION(std::system_error, WriteAudioBitratesInfo(m_dir.filePath(QStringLiteral("none/x.txt"))));
}

void TestBuilder::profileNames()
{
    const QList<QPair<QString, int>> video = {{"Xvid", 0},    {"divx 3", 1},
                                              {"MSMPEG4", 1}, {"H.264", 2},
                                              {"x264", 2},    {"FFMPEG4", 3},
                                              {"MP42", 4},    {"WMV", 6},
                                              {"wmv-v1", 5},  {"Motion JPEG", 7},
                                              {"jpg", 7},     {"HuffYUV", 8},
                                              {"COPY", 9},    {"Copy original video stream", 9},
                                              {"theora", -1}, {"", -1}};
    // Names are matched without regard to case, and aliases map to one index. Unknown or empty
    // names return the default passed in.
    for (const auto& [name, index] : video)
        QVERIFY2(GetVideoCodecIndexByName(name, -1) == index, qPrintable(name));
    const QList<QPair<QString, int>> audio = {{"AUTO", 0},
                                              {"mp-3", 1},
                                              {"MP2", 2},
                                              {"AC3", 3},
                                              {"AAC", 4},
                                              {"WMAv1", 5},
                                              {"WMA", 6},
                                              {"wav", 7},
                                              {"pcm", 7},
                                              {"copy", 8},
                                              {"Copy original audio stream", 8},
                                              {"vorbis", 99}};
    for (const auto& [name, index] : audio)
        QVERIFY2(GetAudioCodecIndexByName(name, 99) == index, qPrintable(name));

    // A translated copy item is still understood.
    AppStrings.Main.cbAudioCodec_Copy = QStringLiteral("Audiospur kopieren");
    QCOMPARE(GetAudioCodecIndexByName(QStringLiteral("audiospur KOPIEREN"), 99), 8);
    // SetEN restores the English strings, undoing the translated copy item for later tests.
    AppStrings.SetEN();

    // Every written name reads back to its index.
    for (int i = 0; i < AviVideoCodecCount; ++i)
        QCOMPARE(GetVideoCodecIndexByName(GetVideoCodecIniName(i, {}), -1), i);
    for (int i = 0; i < AudioCodecCount; ++i)
        QCOMPARE(GetAudioCodecIndexByName(GetAudioCodecIniName(i, {}), -1), i);
    QCOMPARE(GetVideoCodecIniName(2, {}), QStringLiteral("H.264"));
    // An index outside the list returns the fallback name passed in.
    QCOMPARE(GetVideoCodecIniName(10, QStringLiteral("XVID")), QStringLiteral("XVID"));
    QCOMPARE(GetAudioCodecIniName(-1, QStringLiteral("AUTO")), QStringLiteral("AUTO"));
    QCOMPARE(GetAudioCodecIniName(7, {}), QStringLiteral("PCM"));
}

void TestBuilder::twoPassRule()
{
    EncoderSettings es;
    es.chAviVideo2Pass = true;
    QVERIFY(IsTwoPass(es));
    es.cbAviVideoCodec = 5; // WMV1 runs one pass
    QVERIFY(!IsTwoPass(es));
    es.cbAviVideoCodec = 2;
    QVERIFY(IsTwoPass(es));
    QVERIFY(UsesH264Preset(es));
    // Without video, neither two passes nor the H.264 preset applies.
    es.chAviVideoDontCopy = true;
    QVERIFY(!IsTwoPass(es));
    QVERIFY(!UsesH264Preset(es));
    // On the MPEG page the AVI two-pass switch no longer counts, and only chMpgVideo2Pass does.
    es.pcVideoFormat = tsMpg;
    QVERIFY(!IsTwoPass(es));
    es.chMpgVideo2Pass = true;
    QVERIFY(IsTwoPass(es));
    // With true the extension carries its dot, and with false it has none.
    QCOMPARE(GetExt(es, true), QStringLiteral(".mpg"));
    es.pcVideoFormat = tsAvi;
    QCOMPARE(GetExt(es, false), QStringLiteral("avi"));
}

void TestBuilder::commandText()
{
    // Initialiser order is VC, VP, AC, AP, ADV, ADD, the order the text prints them. The empty ADV
    // leaves the double blank before -x 1.
    TCommandGroups g{"-c:v libx264", "-threads 4 -b:v 1000k", "-c:a libmp3lame", "-b:a 128k -async 1", "", "-x 1"};
    const QString in = QStringLiteral("/v/in.mp4");
    const QString out = QStringLiteral("/v/out.avi");
    QCOMPARE(CommandLineText(g, in, out),
             QStringLiteral("-y -i \"/v/in.mp4\" -c:v libx264 -threads 4 -b:v 1000k -c:a libmp3lame -b:a 128k -async "
                            "1  -x 1 \"/v/out.avi\""));
    // -pass 2 comes after the empty ADV and before the ADD group.
    QCOMPARE(CommandLineText(g, in, out, 2),
             QStringLiteral("-y -i \"/v/in.mp4\" -c:v libx264 -threads 4 -b:v 1000k -c:a libmp3lame -b:a 128k -async "
                            "1  -pass 2 -x 1 \"/v/out.avi\""));
    // H264 adds -preset:v faster, which the next comparison places before -pass 1.
    g.H264 = true;
    QCOMPARE(CommandLineText(g, in, out),
             QStringLiteral("-y -i \"/v/in.mp4\" -c:v libx264 -threads 4 -b:v 1000k -c:a libmp3lame -b:a 128k -async "
                            "1  -preset:v faster -x 1 \"/v/out.avi\""));
    QCOMPARE(CommandLineText(g, in, out, 1),
             QStringLiteral("-y -i \"/v/in.mp4\" -c:v libx264 -threads 4 -b:v 1000k -c:a libmp3lame -b:a 128k -async "
                            "1  -preset:v faster -pass 1 -x 1 \"/v/out.avi\""));
}

// File names are single arguments whatever they hold; the groups are split into words by the quoting rules.
void TestBuilder::commandArguments()
{
    TCommandGroups g;
    g.VC = QStringLiteral("-c:v libxvid");
    g.VP = QStringLiteral("-b:v 800k -r 25.000");
    g.ADV = QStringLiteral("-vf scale=320:240  -map 0:0 -map 0:1");
    g.ADD = QStringLiteral("-metadata title=\"My \"\"clip\" -shortest");
    g.H264 = true;
    // The input holds quotes, a shell variable, a semicolon, a newline and an apostrophe, yet must
    // come back unchanged as one argument.
    const QString in = QStringLiteral("/media/a b/\"q\" $HOME; rm -rf x\n'.mp4");
    // A relative output starting with a dash is made absolute, so it cannot be read as an option.
    const QString out = QStringLiteral("-out.avi");
    const QStringList args = CommandArguments(g, in, out, 2);
    QCOMPARE(args, QStringList({"-y",
                                "-i",
                                in,
                                "-c:v",
                                "libxvid",
                                "-b:v",
                                "800k",
                                "-r",
                                "25.000",
                                "-vf",
                                "scale=320:240",
                                "-map",
                                "0:0",
                                "-map",
                                "0:1",
                                "-preset:v",
                                "faster",
                                "-pass",
                                "2",
                                "-metadata",
                                "title=My clip",
                                "-shortest",
                                QDir::current().absoluteFilePath(out)}));

    // An unbalanced quote in the user's parameters cannot swallow the output name.
    g.ADD = QStringLiteral("-metadata \"title=x");
    // Arguments 0 to 16 run through "-preset:v faster". Without a pass number no -pass follows, so
    // -metadata is at 17, and the unbalanced quote ends with ADD.
    QCOMPARE(CommandArguments(g, in, QStringLiteral("/o.avi")).mid(17),
             QStringList({"-metadata", "title=x", "/o.avi"}));
}

void TestBuilder::preview_data()
{
    QTest::addColumn<Tweak>("tweak");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    const auto empty = [](EncoderSettings&, TVideoFileInfo& src) { src = TVideoFileInfo{}; };

    QTest::newRow("defaults, no file")
        << Tweak(empty) << ""
        << "-y -i <input_file> -c:v libxvid -b:v 800k -r 0.000 -c:a libmp3lame -b:a 96k -async 1 <output_file>";
    QTest::newRow("defaults, a file")
        << Tweak([](auto&, auto&) {}) << "/v/my clip.mp4"
        << "-y -i \"/v/my clip.mp4\" -c:v libxvid -b:v 1000k -r 25.000 -c:a libmp3lame -b:a 128k -async 1 "
           "<output_file>";
    QTest::newRow("H.264 one pass") << Tweak([=](auto& es, auto& src) {
        empty(es, src);
        es.cbAviVideoCodec = 2;
    }) << ""
                                    << "-y -i <input_file> -c:v libx264 -threads 4 -b:v 800k -r 0.000 -c:a libmp3lame "
                                       "-b:a 96k -async 1  -preset:v faster <output_file>";
    // Two passes give two commands separated by a blank line, and only the first names the input
    // file.
    QTest::newRow("two passes, path in the first line only")
        << Tweak([](auto& es, auto&) {
               es.chAviVideo2Pass = true;
               es.chVideoFourcc = true;
           })
        << "/v/a.mp4"
        << "-y -i \"/v/a.mp4\" -c:v libxvid -q:v 9 -b:v 1000k -r 25.000 -c:a libmp3lame -b:a 128k -async 1 -vtag "
           "XVID -pass 1  <output_file>\r\n\r\n"
           "-y -i <input_file> -c:v libxvid -q:v 9 -b:v 1000k -r 25.000 -c:a libmp3lame -b:a 128k -async 1 -vtag "
           "XVID -pass 2  <output_file>";
    QTest::newRow("two passes, H.264")
        << Tweak([=](auto& es, auto& src) {
               empty(es, src);
               es.cbAviVideoCodec = 2;
               es.cbAviVideoThreads = QStringLiteral("2");
               es.chAviVideo2Pass = true;
               es.meParams = QStringLiteral("-tune film");
           })
        << ""
        << "-y -i <input_file> -c:v libx264 -threads 2 -b:v 800k -r 0.000 -c:a libmp3lame -b:a 96k -async 1  -pass 1 "
           " -preset:v faster -tune film <output_file>\r\n\r\n"
           "-y -i <input_file> -c:v libx264 -threads 2 -b:v 800k -r 0.000 -c:a libmp3lame -b:a 96k -async 1  -pass 2 "
           " -preset:v faster -tune film <output_file>";
    // The preview shows what the conversion runs: WMV1 is encoded in one pass.
    QTest::newRow("WMV1 with 2-pass runs once")
        << Tweak([=](auto& es, auto& src) {
               empty(es, src);
               es.cbAviVideoCodec = 5;
               es.chAviVideo2Pass = true;
           })
        << ""
        << "-y -i <input_file> -c:v wmv1 -b:v 800k -r 0.000 -c:a libmp3lame -b:a 96k -async 1 <output_file>";
    QTest::newRow("MPEG two passes")
        << Tweak([=](auto& es, auto& src) {
               empty(es, src);
               Mpg(es, 0);
               es.chMpgVideo2Pass = true;
           })
        << ""
        << "-y -i <input_file> -target pal-dvd -b:a 96k -ac 2 -async 1  -pass 1  <output_file>\r\n\r\n"
           "-y -i <input_file> -target pal-dvd -b:a 96k -ac 2 -async 1  -pass 2  <output_file>";
    // The invalid bit rate empties VP, leaving a double blank after the codec, and sets failed.
    QTest::newRow("failed group shown empty")
        << Tweak([=](auto& es, auto& src) {
               empty(es, src);
               es.cbAviVideoBitrate = QStringLiteral("lots");
           })
        << ""
        << "-y -i <input_file> -c:v libxvid  -c:a libmp3lame -b:a 96k -async 1 <output_file>";
}

void TestBuilder::preview()
{
    QFETCH(Tweak, tweak);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    EncoderSettings es;
    TVideoFileInfo src = Source();
    tweak(es, src);
    bool failed = false;
    // failed must be set exactly when a warning was sent.
    QCOMPARE(PreviewText(es, src, input, &failed), expected);
    QCOMPARE(failed, !m_notes.Messages.isEmpty());
}

void TestBuilder::cliCommand()
{
    const QString cli = QCoreApplication::applicationDirPath() + QStringLiteral("/corvana-cli");
    if (!QFileInfo(cli).isExecutable())
        QSKIP("corvana-cli is not built");
    QString out;
    // With no file, the preview uses default settings and an empty source, giving 800k, 96k and -r
    // 0.000.
    QCOMPARE(RunProgram(cli, {"command"}, &out), 0);
    QCOMPARE(out, QStringLiteral("-y -i <input_file> -c:v libxvid -b:v 800k -r 0.000 -c:a libmp3lame -b:a 96k "
                                 "-async 1 <output_file>\n"));
    QCOMPARE(RunProgram(cli, {"command", "--mpg"}, &out), 0);
    // --mpg switches to the MPEG page, and its default settings give mpeg1video.
    QVERIFY2(out.startsWith(QStringLiteral("-y -i <input_file> -c:v mpeg1video ")), qPrintable(out));

    const QString file = m_dir.filePath(QStringLiteral("my clip.mp4"));
    // The file exists but holds no media. The command still succeeds and quotes the path.
    WriteBytes(file, "not really a clip");
    QCOMPARE(RunProgram(cli, {"command", file}, &out), 0);
    QVERIFY2(out.startsWith(QStringLiteral("-y -i \"%1\" -c:v libxvid ").arg(file)), qPrintable(out));
    QVERIFY(out.trimmed().endsWith(QStringLiteral(" <output_file>")));

    // A missing file exits with 1 and reports it, and the --fast option makes the program exit
    // with 2.
    QCOMPARE(RunProgram(cli, {"command", m_dir.filePath(QStringLiteral("none.mp4"))}, &out), 1);
    QVERIFY(out.contains(QStringLiteral("no such file")));
    QCOMPARE(RunProgram(cli, {"command", "--fast"}, &out), 2);
}

QTEST_GUILESS_MAIN(TestBuilder)
#include "test_builder.moc"
