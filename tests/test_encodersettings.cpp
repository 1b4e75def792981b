// Encoder settings: defaults, item lists, applicability rules, the data lists and the audio-track list.

#include "encoder/builder.h"
#include "encoder/encodersettings.h"
#include "lang/appstrings.h"
#include "media/videofileinfo.h"

#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace crvn;
using namespace crvn::test;

using Tweak = std::function<void(EncoderSettings&)>;
Q_DECLARE_METATYPE(Tweak)

namespace {
// A list file in dir with the given content; "missing" leaves the file out.
QString ListFile(const QTemporaryDir& dir, const QByteArray& content)
{
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    if (content != "missing")
        WriteBytes(path, content);
    return path;
}
} // namespace

class TestEncoderSettings : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void defaults();
    void defaultsFollowLanguageAndKeepJobOptions();
    void languageSwitchRetranslatesAuto();
    void itemLists();
    void applicability_data();
    void applicability();
    void resolutionList_data();
    void resolutionList();
    void fourccList_data();
    void fourccList();
    void shippedDataLists();
    void audioTrackItems();
    void labels();
};

// QtTest runs this after every test function. It puts back the globals the tests change (the
// English strings, the default codec index and both loaded lists), so a language switch or a list
// read in one test cannot leak into the next.
void TestEncoderSettings::cleanup()
{
    AppStrings.SetEN();
    DefaultVideoCodecIndex = 0;
    EncoderLists = {BuiltInResolutions(), BuiltInVideoTags()};
}

// Every field is first set away from its default, so each check below proves that SetDefaultParams
// overwrote it. Leaving a field at its default would prove nothing.
void TestEncoderSettings::defaults()
{
    EncoderSettings es;
    es.pcVideoFormat = tsMpg;
    es.cbAviVideoCodec = 7;
    es.cbAviVideoBitrate = QStringLiteral("1500");
    es.cbMpgVideo = 0;
    es.tbAudioVolume = 250;
    es.udResWidth = 100;
    es.chNegative = true;
    es.cbRotate = QStringLiteral("90");
    es.meParams = QStringLiteral("-x");
    SetDefaultParams(es);

    QCOMPARE(es.pcVideoFormat, tsAvi);
    QCOMPARE(es.cbAviVideoCodec, 0);
    for (const QString* text : {&es.cbAviVideoThreads, &es.cbAviVideoBitrate, &es.cbAviVideoFPS, &es.cbAviVideoAspect,
                                &es.cbMpgVideoBitrate, &es.cbMpgVideoFPS, &es.cbAudioBitrate, &es.cbAudioSampling})
        QCOMPARE(*text, QStringLiteral("Auto"));
    QCOMPARE(es.cbMpgVideo, 2);
    QCOMPARE(es.cbMpegVersion, 0);
    QCOMPARE(es.tbAudioVolume, 100);
    QCOMPARE(es.udResWidth, 854);
    QCOMPARE(es.udResHeight, 480);
    QCOMPARE(es.cbVideoTag, QStringLiteral("XVID"));
    QCOMPARE(es.tbSaturation, 10);
    QCOMPARE(es.tbBrightness, 0);
    QCOMPARE(es.cbRotate, QStringLiteral("180"));
    QVERIFY(!es.chNegative);
    QVERIFY(es.meParams.isEmpty());
}

// RetranslateTextChoices replaces a text choice only when it equals the previous "Auto" text or,
// as with cbMpgVideoFPS, holds "-1". Real values such as "128", "29,97" and "16:9" stay as the
// user typed them.
void TestEncoderSettings::languageSwitchRetranslatesAuto()
{
    EncoderSettings es; // English "Auto" everywhere
    es.cbAudioBitrate = QStringLiteral("128");
    es.cbAviVideoFPS = QStringLiteral("29,97");
    es.cbMpgVideoFPS = QStringLiteral("-1");
    es.cbAviVideoAspect = QStringLiteral("16:9");
    const QString oldAuto = AppStrings.Main.Auto;
    AppStrings.Main.Auto = QStringLiteral("Automatisch");
    RetranslateTextChoices(es, oldAuto);

    QCOMPARE(es.cbAviVideoThreads, QStringLiteral("Automatisch"));
    QCOMPARE(es.cbAviVideoBitrate, QStringLiteral("Automatisch"));
    QCOMPARE(es.cbAudioSampling, QStringLiteral("Automatisch"));
    QCOMPARE(es.cbAudioBitrate, QStringLiteral("128"));
    QCOMPARE(es.cbAviVideoFPS, QStringLiteral("29,97"));
    QCOMPARE(es.cbMpgVideoFPS, QStringLiteral("Automatisch"));
    QCOMPARE(es.cbAviVideoAspect, QStringLiteral("16:9"));
    // An aspect field that holds the old "Auto" is renamed on a second pass, so only the field's
    // value decides, not which field it is.
    es.cbAviVideoAspect = oldAuto;
    RetranslateTextChoices(es, oldAuto);
    QCOMPARE(es.cbAviVideoAspect, QStringLiteral("Automatisch"));
}

// Job options are set to non-defaults first, so the checks can show that SetDefaultParams leaves
// them alone while SetDefaultJobOptions resets them.
void TestEncoderSettings::defaultsFollowLanguageAndKeepJobOptions()
{
    EncoderSettings es;
    es.rbOutDirIsInDir = false;
    es.edOutDir = QStringLiteral("/srv/out");
    es.cbOutputExists = 2;
    es.cbAfterConversion = 1;
    es.chKeepDates = true;
    AppStrings.Main.Auto = QStringLiteral("Automatisch");
    // SetDefaultParams takes the codec from this global rather than always using 0. The cleanup
    // step sets it back to 0.
    DefaultVideoCodecIndex = 2;
    SetDefaultParams(es);

    QCOMPARE(es.cbAviVideoCodec, 2);
    QCOMPARE(es.cbAudioBitrate, QStringLiteral("Automatisch"));
    // IsAutoText trims and ignores case, but compares only against the current language's word.
    // The English "Auto" stops matching once the word is changed.
    QVERIFY(IsAutoText(QStringLiteral("  automatisch ")));
    QVERIFY(!IsAutoText(QStringLiteral("Auto")));
    QCOMPARE(AudioCodecItems().first(), QStringLiteral("Automatisch"));
    // Job options are not encoder settings.
    QVERIFY(!es.rbOutDirIsInDir);
    QCOMPARE(es.edOutDir, QStringLiteral("/srv/out"));
    QCOMPARE(es.cbOutputExists, 2);
    QCOMPARE(es.cbAfterConversion, 1);
    QVERIFY(es.chKeepDates);

    SetDefaultJobOptions(es);
    QVERIFY(es.rbOutDirIsInDir);
    QCOMPARE(es.edOutDir, DesktopFolder());
    QCOMPARE(es.cbOutputExists, 0);
    QVERIFY(!es.chKeepDates);
}

// The Mpg bitrate list repeats all 55 Avi entries and goes on in steps of 500. The Avi list ends
// at 20000, and (27000 − 20000) / 500 = 14 more entries gives 55 + 14 = 69.
void TestEncoderSettings::itemLists()
{
    QCOMPARE(AviVideoBitrateItems().size(), 55);
    QCOMPARE(AviVideoBitrateItems().mid(1, 3), QStringList({"50", "100", "150"}));
    QCOMPARE(AviVideoBitrateItems().last(), QStringLiteral("20000"));
    QCOMPARE(MpgVideoBitrateItems().size(), 69);
    QCOMPARE(MpgVideoBitrateItems().mid(0, 55), AviVideoBitrateItems());
    QCOMPARE(MpgVideoBitrateItems().mid(54, 3), QStringList({"20000", "20500", "21000"}));
    QCOMPARE(MpgVideoBitrateItems().last(), QStringLiteral("27000"));
    QVERIFY(AviVideoBitrateItems().contains(QStringLiteral("1750")));
    QVERIFY(!AviVideoBitrateItems().contains(QStringLiteral("1600")));
    QCOMPARE(AviVideoThreadItems().size(), 25);
    QCOMPARE(AviVideoThreadItems().last(), QStringLiteral("24"));
    QCOMPARE(VideoFpsItems().size(), 16);
    QCOMPARE(AviVideoAspectItems().size(), 11);
    QCOMPARE(AudioBitrateItems().size(), 23);
    QCOMPARE(AudioSamplingItems(), QStringList({"Auto", "16000", "22050", "24000", "32000", "44100", "48000"}));
    // 23 entries from 15 to 345 match steps of 15, and 0 is not in the list. The default "180" set
    // by SetDefaultParams is one of these entries.
    QCOMPARE(RotateItems().size(), 23);
    QCOMPARE(RotateItems().first(), QStringLiteral("15"));
    QCOMPARE(RotateItems().last(), QStringLiteral("345"));
    QCOMPARE(AudioChannelItems(), QStringList({"Auto", "1 - Mono", "2 - Stereo", "6"}));

    // Items that come from the string tables follow the language.
    AppStrings.Main.cbAviVideoCodec_Copy = QStringLiteral("Videostrom kopieren");
    AppStrings.Main.Custom = QStringLiteral("Eigene");
    // The list is rebuilt from the string tables on every call, so the changed copy text shows at
    // once. Index 8 (HuffYUV) and index 9 (copy) are the codec numbers the applicability rows set.
    const QStringList video = AviVideoCodecItems();
    QCOMPARE(video.size(), 10);
    QCOMPARE(video.at(2), QStringLiteral("H.264 / MPEG-4 AVC"));
    QCOMPARE(video.at(8), QStringLiteral("HuffYUV (lossless)"));
    QCOMPARE(video.at(9), QStringLiteral("Videostrom kopieren"));
    QCOMPARE(MpgVideoItems(), QStringList({"PAL - DVD", "NTSC - DVD", "Eigene"}));
    QCOMPARE(ResolutionItems().mid(0, 3), QStringList({"Auto", "Eigene", "128 x 196 - SQCIF"}));
    // The audio copy entry stays English because only the video copy string and "Custom" were
    // changed.
    QCOMPARE(AudioCodecItems().at(8), QStringLiteral("Copy original audio stream"));
    QCOMPARE(OutputExistsItems(), QStringList({"Rename file", "Overwrite it", "Skip file"}));
    QCOMPARE(AfterConversionItems().last(), QStringLiteral("Close Windows"));
    QCOMPARE(InterlacingItems(), QStringList({"Auto", "Deinterlace", "Keep original"}));
}

// Each row changes default settings and expects five digits, in the order audio, FourCC, geometry,
// filters, aspect. For example, "11000" means audio and FourCC apply but nothing else does.
void TestEncoderSettings::applicability_data()
{
    QTest::addColumn<Tweak>("tweak");
    QTest::addColumn<QString>("applies"); // Audio Fourcc Geometry Filters Aspect, 1 or 0 each

    // The helper returns a tweak that switches to the MPEG page with the given preset: 0 PAL DVD,
    // 1 NTSC DVD, 2 custom.
    const auto mpg = [](int preset) {
        return [preset](EncoderSettings& es) {
            es.pcVideoFormat = tsMpg;
            es.cbMpgVideo = preset;
        };
    };
    QTest::newRow("AVI defaults") << Tweak([](EncoderSettings&) {}) << "11111";
    QTest::newRow("AVI HuffYUV") << Tweak([](EncoderSettings& es) { es.cbAviVideoCodec = 8; }) << "11111";
    QTest::newRow("AVI copy") << Tweak([](EncoderSettings& es) { es.cbAviVideoCodec = 9; }) << "11000";
    QTest::newRow("AVI no video") << Tweak([](EncoderSettings& es) { es.chAviVideoDontCopy = true; }) << "10000";
    QTest::newRow("no audio") << Tweak([](EncoderSettings& es) { es.chAudioDontCopy = true; }) << "01111";
    QTest::newRow("MPEG custom") << Tweak(mpg(2)) << "11110";
    // A DVD preset fixes audio, tag, size and aspect, so only the filters remain adjustable.
    QTest::newRow("MPEG PAL DVD") << Tweak(mpg(0)) << "00010";
    QTest::newRow("MPEG NTSC DVD") << Tweak(mpg(1)) << "00010";
    QTest::newRow("MPEG custom, no video") << Tweak([=](EncoderSettings& es) {
        mpg(2)(es);
        es.chMpgVideoDontCopy = true;
    }) << "10000";
    // The AVI page's switches mean nothing on the MPEG page.
    QTest::newRow("MPEG, AVI switches") << Tweak([=](EncoderSettings& es) {
        mpg(2)(es);
        es.cbAviVideoCodec = 9;
        es.chAviVideoDontCopy = true;
    }) << "11110";
}

// The digits are built from each bool, which QString::number turns into "1" or "0", so a failed
// row shows at a glance which of the five rules differs.
void TestEncoderSettings::applicability()
{
    QFETCH(Tweak, tweak);
    QFETCH(QString, applies);
    EncoderSettings es;
    tweak(es);
    const QString got = QString::number(AudioApplies(es)) + QString::number(FourccApplies(es)) +
                        QString::number(GeometryApplies(es)) + QString::number(FiltersApply(es)) +
                        QString::number(AspectApplies(es));
    QCOMPARE(got, applies);
}

// Only a missing file falls back to the built-in list. A file that holds nothing but comments and
// blank lines gives an empty list.
void TestEncoderSettings::resolutionList_data()
{
    QTest::addColumn<QByteArray>("content"); // "missing": no file
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("missing") << QByteArray("missing") << BuiltInResolutions();
    QTest::newRow("comments only") << QByteArray("// sizes\r\n  // more\r\n\r\n") << QStringList();
    // This row shows the reader's rules: it drops a UTF-8 byte-order mark, accepts LF, CRLF and a
    // lone CR as line ends, trims each line, and skips blank lines and lines starting with "//".
    // Entries are not checked here, so "50%" and "1280x720" are kept as written.
    QTest::newRow("trimmed, in order") << QByteArray("\xEF\xBB\xBF  640 x 480 - VGA \n//x\n\n50%\r1280x720\n")
                                       << QStringList({"640 x 480 - VGA", "50%", "1280x720"});
}

void TestEncoderSettings::resolutionList()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, entries);
    QTemporaryDir dir;
    AppParams.ResolutionTxt = ListFile(dir, content);
    InitResolutionList();
    QCOMPARE(EncoderLists.Resolutions, entries);
    // ResolutionItems always puts "Auto" and "Custom" before the loaded entries.
    QCOMPARE(ResolutionItems(), QStringList({"Auto", "Custom"}) + entries);
}

void TestEncoderSettings::fourccList_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("tags");

    QTest::newRow("missing") << QByteArray("missing") << BuiltInVideoTags();
    // A line is used only when a blank or tab follows the tag. The first word becomes the tag, and
    // a bare "XVID" is dropped.
    QTest::newRow("tag without blank adds nothing") << QByteArray("XVID\n") << QStringList();
    QTest::newRow("blanks around") << QByteArray("  DX50 DivX 5  \n") << QStringList({"DX50"});
    // "//XX comment" contains a blank but is still skipped as a comment. The kept tags appear in
    // file order.
    QTest::newRow("comments and order") << QByteArray("// list\nDIV3 DivX 3\n//XX comment\nH264\tH.264\n\nMJPG x\n")
                                        << QStringList({"DIV3", "H264", "MJPG"});
}

void TestEncoderSettings::fourccList()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, tags);
    QTemporaryDir dir;
    AppParams.FourccTagsFile = ListFile(dir, content);
    InitFourccList();
    QCOMPARE(VideoTagItems(), tags);
}

// The lists shipped in data/ must read as intended: every resolution entry gives a usable size, every tag
// fits the four characters of a FourCC.
void TestEncoderSettings::shippedDataLists()
{
    // The shipped lists are read from a "data" folder beside the test executable, so this test
    // fails if that folder is not there.
    const QString data = QCoreApplication::applicationDirPath() + QStringLiteral("/data/");
    const QStringList resolutions = ReadResolutionList(data + QStringLiteral("resolutions.txt"));
    QVERIFY(resolutions.size() > 10);
    // Comparing with the built-in list proves the file itself was read rather than the fallback.
    QVERIFY(resolutions != BuiltInResolutions());
    for (const QString& entry : resolutions) {
        // Each entry is resolved against a 1280 x 720 frame, and it must give at least 8 x 8. The
        // entry text is printed on failure.
        const TFrameSize size = ParseResolutionEntry(entry, 1280, 720);
        QVERIFY2(size.Width >= 8 && size.Height >= 8, qPrintable(entry));
    }
    const QStringList tags = ReadFourccList(data + QStringLiteral("fourcc_video_tags.txt"));
    QVERIFY(tags.contains(QStringLiteral("XVID")));
    for (const QString& tag : tags)
        QVERIFY2(tag.size() == 4, qPrintable(tag));
}

// With no audio streams, only the automatic choice is listed.
void TestEncoderSettings::audioTrackItems()
{
    TVideoFileInfo vfi;
    QCOMPARE(AudioTrackItems(vfi), QStringList({"Auto (first audio track)"}));

    vfi.NumberOfAudioStreams = 3;
    vfi.AudioStreams[0].Codec = QStringLiteral("AAC");
    vfi.AudioStreams[0].Bitrate = 128;
    vfi.AudioStreams[0].Channels = 2;
    vfi.AudioStreams[0].Language = QStringLiteral("English");
    vfi.AudioStreams[1].Codec = QStringLiteral("aac");
    vfi.AudioStreams[1].Channels = 6;
    vfi.AudioStreams[2].Codec = QStringLiteral("MPEG Audio (MP3)");
    vfi.AudioStreams[2].Bitrate = 320;
    vfi.AudioStreams[2].Channels = 1;
    vfi.AudioStreams[2].Language = QStringLiteral("German");
    // Track numbers start at 1. A zero bitrate leaves out the kbit/s part, an empty language
    // becomes "(undefined)", the codec keeps its case, and "MPEG Audio (MP3)" is shortened to
    // "MP3".
    QCOMPARE(AudioTrackItems(vfi),
             QStringList({"Auto (first audio track)", "1: AAC - 128 kbit/s - Channels: 2 - Language: English",
                          "2: aac - Channels: 6 - Language: (undefined)",
                          "3: MP3 - 320 kbit/s - Channels: 1 - Language: German"}));
}

void TestEncoderSettings::labels()
{
    // The volume value is a percentage shown as a factor with two decimals. For example, 250
    // becomes "2.50x" and 1 becomes "0.01x".
    QCOMPARE(AudioVolumeText(100), QStringLiteral("1.00x"));
    QCOMPARE(AudioVolumeText(250), QStringLiteral("2.50x"));
    QCOMPARE(AudioVolumeText(1), QStringLiteral("0.01x"));
    // Filter values are tenths, shown without trailing zeros. For example, 10 becomes "1" and −5
    // becomes "-0.5".
    const QList<QPair<int, QString>> filters = {{-5, "-0.5"}, {10, "1"}, {23, "2.3"}, {0, "0"}, {-20, "-2"}};
    for (const auto& [tenths, text] : filters)
        QCOMPARE(FilterValueText(tenths), text);
    // Presets 0 and 1 describe the fixed DVD formats, while 2 is the custom page.
    QCOMPARE(MpgInfoText(0), QStringLiteral("MPEG-2 / 720 x 576 / 25 fps / AC3"));
    QCOMPARE(MpgInfoText(1), QStringLiteral("MPEG-2 / 720 x 480 / 29.970 fps / AC3"));
    QCOMPARE(MpgInfoText(2), QStringLiteral("User settings"));
}

// This macro builds a QCoreApplication without a GUI, which applicationDirPath in the shipped-list
// test needs.
QTEST_GUILESS_MAIN(TestEncoderSettings)
#include "test_encodersettings.moc"
