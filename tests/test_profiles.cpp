// Encoder profiles: the listed files, their order, texts and colours, and what an entry loads.

#include "core/inifile.h"
#include "core/notifier.h"
#include "settings/profilelist.h"
#include "settings/profiles.h"

#include "testsupport.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <map>
#include <system_error>

using namespace crvn;
using namespace crvn::test;

namespace {

// Tests the profile layer through one Qt Test class: reading colours from text, listing profile
// files from a user folder and a shipped folder, sorting them, turning combo entries into load
// actions and colours, and saving and loading EncoderSettings as ini files. Most tests write
// profile files into a QTemporaryDir with the helpers below, call GetProfiles or AP_AddProfile to
// fill a TProfileInfo list, and pass that same list to ProfileEntryOf, ProfileForEntry or the act*
// commands. In the combo, entry 0 is the last session, entry 1 is the encoder defaults, and listed
// profiles start at entry 2. Settings are compared through ProfileFields, so a failure names the
// field that differs. Several tests set global state first, such as the AppStrings language, the
// default QLocale, the notifier or DefaultVideoCodecIndex.
constexpr TColor kRed = RGBColor(255, 0, 0);
constexpr TColor kBlue = RGBColor(0, 0, 255);
constexpr TColor kWhite = RGBColor(255, 255, 255);

// Builds the [MAIN] header that AP_AddProfile needs before it lists a file, with the AppName and
// AppVer it accepts. The caller's lines go in the same section, and a closing newline ends the
// last line.
QString ProfileText(const QString& mainLines)
{
    return QStringLiteral("[MAIN]\nAppName=Corvana\nAppVer=1.5\n") + mainLines + QLatin1Char('\n');
}

// Keeps what the core tells the user.
struct TRecorder : Notifier
{
    QStringList Messages;
    // Only the text is kept. The message kind is dropped, so tests can check only how many
    // messages arrived and what they say.
    void Notify(MessageKind, const QString& text) override { Messages << text; }
};

void WriteProfile(const QString& path, const QString& text)
{
    WriteBytes(path, text.toUtf8());
}

// Puts the last-session file inside the profiles folder itself, so listing tests also check that
// GetProfiles leaves __Last.ini out.
TAppParams ParamsFor(const QString& dir)
{
    TAppParams ap;
    ap.ProfilesDir = dir;
    ap.LastProfileFile = dir + QStringLiteral("/__Last.ini");
    return ap;
}

// Joins the short file names with commas so that a whole sorted order can be checked with one
// QCOMPARE.
QString Names(const std::vector<TProfileInfo>& list)
{
    QStringList names;
    for (const TProfileInfo& p : list)
        names << p.ShortFileName;
    return names.join(QLatin1Char(','));
}

/// Every field a profile keeps, as text, so two settings compare field by field with a readable difference.
QStringList ProfileFields(const TEncoderParams& e)
{
    // Booleans print as 0 or 1, which is how the expected values in the data rows are written.
    auto b = [](bool v) { return QString::number(v); };
    auto i = [](int v) { return QString::number(v); };
    return {
        "pcVideoFormat=" + i(e.pcVideoFormat),
        "cbAviVideoCodec=" + i(e.cbAviVideoCodec),
        "cbAviVideoThreads=" + e.cbAviVideoThreads,
        "cbAviVideoBitrate=" + e.cbAviVideoBitrate,
        "cbAviVideoFPS=" + e.cbAviVideoFPS,
        "cbAviVideoAspect=" + e.cbAviVideoAspect,
        "chAviVideo2Pass=" + b(e.chAviVideo2Pass),
        "chAviVideoDontCopy=" + b(e.chAviVideoDontCopy),
        "cbMpgVideo=" + i(e.cbMpgVideo),
        "cbMpegVersion=" + i(e.cbMpegVersion),
        "cbMpgVideoBitrate=" + e.cbMpgVideoBitrate,
        "cbMpgVideoFPS=" + e.cbMpgVideoFPS,
        "chMpgVideo2Pass=" + b(e.chMpgVideo2Pass),
        "chMpgVideoDontCopy=" + b(e.chMpgVideoDontCopy),
        "cbAudioCodec=" + i(e.cbAudioCodec),
        "cbAudioBitrate=" + e.cbAudioBitrate,
        "cbAudioSampling=" + e.cbAudioSampling,
        "cbAudioChannels=" + i(e.cbAudioChannels),
        "tbAudioVolume=" + i(e.tbAudioVolume),
        "chAudioDontCopy=" + b(e.chAudioDontCopy),
        "cbAudioTrackNo=" + i(e.cbAudioTrackNo),
        "cbResolution=" + i(e.cbResolution),
        "udResWidth=" + i(e.udResWidth),
        "udResHeight=" + i(e.udResHeight),
        "udCropTop=" + i(e.udCropTop),
        "udCropBottom=" + i(e.udCropBottom),
        "udCropLeft=" + i(e.udCropLeft),
        "udCropRight=" + i(e.udCropRight),
        "cbInterlacing=" + i(e.cbInterlacing),
        "chVideoFourcc=" + b(e.chVideoFourcc),
        "cbVideoTag=" + e.cbVideoTag,
        "chBrightness=" + b(e.chBrightness),
        "tbBrightness=" + i(e.tbBrightness),
        "chSaturation=" + b(e.chSaturation),
        "tbSaturation=" + i(e.tbSaturation),
        "chFlipHorizontal=" + b(e.chFlipHorizontal),
        "chFlipVertical=" + b(e.chFlipVertical),
        "chNegative=" + b(e.chNegative),
        "chRotate=" + b(e.chRotate),
        "cbRotate=" + e.cbRotate,
        "chConvertColors=" + b(e.chConvertColors),
        "cbConvertColors=" + i(e.cbConvertColors),
        "meParams=" + e.meParams,
    };
}

/// Every profile field at a value other than its default (the audio track is not kept in profiles).
EncoderSettings NonDefaultSettings()
{
    EncoderSettings e;
    e.pcVideoFormat = tsMpg;
    e.cbAviVideoCodec = 3;
    e.cbAviVideoThreads = QStringLiteral("4");
    e.cbAviVideoBitrate = QStringLiteral("1500");
    e.cbAviVideoFPS = QStringLiteral("23.976");
    e.cbAviVideoAspect = QStringLiteral("16:9");
    e.chAviVideo2Pass = true;
    e.chAviVideoDontCopy = true;
    e.cbMpgVideo = 1;
    e.cbMpegVersion = 1;
    e.cbMpgVideoBitrate = QStringLiteral("8000");
    e.cbMpgVideoFPS = QStringLiteral("25");
    e.chMpgVideo2Pass = true;
    e.chMpgVideoDontCopy = true;
    e.cbAudioCodec = 4;
    e.cbAudioBitrate = QStringLiteral("192");
    e.cbAudioSampling = QStringLiteral("48000");
    e.cbAudioChannels = 2;
    e.tbAudioVolume = 250;
    e.chAudioDontCopy = true;
    e.cbResolution = 5;
    e.udResWidth = 1280;
    e.udResHeight = 720;
    e.udCropTop = 8;
    e.udCropBottom = 16;
    e.udCropLeft = 24;
    e.udCropRight = 32;
    e.cbInterlacing = 1;
    e.chVideoFourcc = true;
    e.cbVideoTag = QStringLiteral("DX50");
    e.chBrightness = true;
    e.tbBrightness = -5;
    e.chSaturation = true;
    e.tbSaturation = 15;
    e.chFlipHorizontal = true;
    e.chFlipVertical = true;
    e.chNegative = true;
    e.chRotate = true;
    e.cbRotate = QStringLiteral("90");
    e.chConvertColors = true;
    e.cbConvertColors = 1;
    // The embedded double quotes check that the round trip undoes the &quot; encoding that saving
    // uses (see saveWritesKeysInOrder).
    e.meParams = QStringLiteral("-metadata title=\"My film\"");
    return e;
}

} // namespace

// Each *_data slot fills the QTest table for the slot of the same name without the suffix. Qt Test
// runs that slot once for each row.
class TestProfiles : public QObject
{
    Q_OBJECT
private slots:
    void colorFromText_data();
    void colorFromText();
    void addProfile_data();
    void addProfile();
    void quickSortPlacesEqualKeys_data();
    void quickSortPlacesEqualKeys();
    void getProfiles();
    void userAndShippedProfiles();
    void entryColors_data();
    void entryColors();
    void shadeColor();
    void profileForEntry();

    void saveLoadRoundTrip();
    void loadValues_data();
    void loadValues();
    void saveWritesKeysInOrder();
    void lineBreakInValueIsRefused();
    void videoTagRefusedWhenRead_data();
    void videoTagRefusedWhenRead();
    void saveKeepsKeysItNeverWrites();
    void missingAndDeletedFiles();
    void profileCommands();
    void shippedProfiles_data();
    void shippedProfiles();
    void cliCommandTakesProfile();
};

void TestProfiles::colorFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readable");
    // The expected value is compared as a plain uint. Only the rows marked readable use it; an
    // unreadable row keeps the colour that was passed in.
    QTest::addColumn<uint>("color");
    // Forms that start with # and decimal triples are read as red, green, blue. Forms that start
    // with $ or 0x, bare hex and plain decimal numbers are taken as the TColor value itself, whose
    // low byte is red. That is why $0000FF and 0x0000ff give red, and $FF0000 and 16711680 give
    // blue.
    QTest::newRow("#F00") << "#F00" << true << uint(kRed);
    QTest::newRow("#FF0000") << "#FF0000" << true << uint(kRed);
    QTest::newRow("html with spaces") << " # ff 00 00 " << true << uint(kRed);
    QTest::newRow("#0000ff") << "#0000ff" << true << uint(kBlue);
    QTest::newRow("triple with commas") << "255, 0, 0" << true << uint(kRed);
    QTest::newRow("triple with spaces") << "255   0 0" << true << uint(kRed);
    QTest::newRow("rgb()") << "RGB(0, 0, 255)" << true << uint(kBlue);
    QTest::newRow("$ is BBGGRR") << "$0000FF" << true << uint(kRed);
    QTest::newRow("$FF0000 is blue") << "$FF0000" << true << uint(kBlue);
    QTest::newRow("0x prefix") << "0xFF0000" << true << uint(kBlue);
    QTest::newRow("0x digits only") << "0x0000ff" << true << uint(kRed);
    QTest::newRow("bare hex letters") << "ff" << true << uint(kRed);
    QTest::newRow("decimal TColor") << "16711680" << true << uint(kBlue);
    // A three-digit #12, a component above 255, fewer than three components, a colour word, an
    // empty string, a value with its top byte set, and a negative number are all refused.
    QTest::newRow("short html") << "#12" << false << 0u;
    QTest::newRow("component above 255") << "256,0,0" << false << 0u;
    QTest::newRow("two components") << "1,2" << false << 0u;
    QTest::newRow("word") << "red" << false << 0u;
    QTest::newRow("empty") << "" << false << 0u;
    QTest::newRow("system colour") << "$FF000000" << false << 0u;
    QTest::newRow("negative") << "-5" << false << 0u;
}

void TestProfiles::colorFromText()
{
    QFETCH(QString, text);
    QFETCH(bool, readable);
    QFETCH(uint, color);
    // The colour starts at a value that no row expects, so the second check proves that a refused
    // text leaves the output untouched.
    TColor c = 0x123456;
    QCOMPARE(ColorFromText(text, c), readable);
    QCOMPARE(uint(c), readable ? color : 0x123456u);
}

void TestProfiles::addProfile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("text"); // null: no file
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<double>("sortIndex");
    QTest::addColumn<uint>("bg");
    QTest::addColumn<uint>("fg");
    const uint w = kWhite;
    // A missing file, a missing AppName or another AppVer are not listed. Section and key names
    // and the AppName value are matched without regard to case.
    QTest::newRow("no file") << "a.ini" << QString() << false << "" << -1.0 << w << w;
    QTest::newRow("no AppName") << "a.ini"
                                << "[MAIN]\nAppVer=1.5\n"
                                << false << "" << -1.0 << w << w;
    QTest::newRow("other version") << "a.ini"
                                   << "[MAIN]\nAppName=Corvana\nAppVer=1.4\n"
                                   << false << "" << -1.0 << w << w;
    QTest::newRow("any case") << "a.ini"
                              << "[main]\nappname=CORVANA\nappver=1.5\n"
                              << true << "a" << -1.0 << w << w;
    // With no DisplayName, the name is the file name without its last extension, so My.Profile.ini
    // shows as My.Profile.
    QTest::newRow("name from file") << "My.Profile.ini" << ProfileText("") << true << "My.Profile" << -1.0 << w << w;
    // AP_AddProfile keeps backslash escapes as written. Only the combo entries built by
    // GetProfiles turn them into real characters (see getProfiles).
    QTest::newRow("display name") << "a.ini" << ProfileText("DisplayName=DVD\\nPAL") << true << "DVD\\nPAL" << -1.0 << w
                                  << w;
    // A [CLB= or [clf= marker, in any case, cuts the display name at the marker and drops the
    // rest: "Ab[clf=$000000]c" gives "Ab". The colours stay white, so the marker does not set
    // BgColor or FontColor here.
    QTest::newRow("[clb= marker") << "a.ini" << ProfileText("DisplayName=Red [CLB=#F00]") << true << "Red " << -1.0 << w
                                  << w;
    QTest::newRow("[clf= marker") << "a.ini" << ProfileText("DisplayName=Ab[clf=$000000]c") << true << "Ab" << -1.0 << w
                                  << w;
    // SortIndex is -1 when it is missing or unreadable. Listing places that value before every
    // real index.
    QTest::newRow("SortIndex 1.5") << "a.ini" << ProfileText("SortIndex=1.5") << true << "a" << 1.5 << w << w;
    QTest::newRow("SortIndex not a number")
        << "a.ini" << ProfileText("SortIndex=first") << true << "a" << -1.0 << w << w;
    // A thousands separator makes no number: never 1500.
    QTest::newRow("SortIndex 1,500") << "a.ini" << ProfileText("SortIndex=1,500") << true << "a" << -1.0 << w << w;
    // BgColor and FontColor accept any form that ColorFromText reads. An unreadable colour falls
    // back to white and still lists the file.
    QTest::newRow("colours") << "a.ini" << ProfileText("BgColor=#F00\nFontColor=255, 0, 0") << true << "a" << -1.0
                             << uint(kRed) << uint(kRed);
    QTest::newRow("unreadable colour") << "a.ini" << ProfileText("BgColor=reddish") << true << "a" << -1.0 << w << w;
}

void TestProfiles::addProfile()
{
    QFETCH(QString, fileName);
    QFETCH(QString, text);
    QFETCH(bool, listed);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    // A null text means no file is written, which is how the "no file" row is made.
    if (!text.isNull())
        WriteProfile(path, text);
    // The decimal point is read the same under a locale that writes a comma.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The list starts with one element so the test can check that AP_AddProfile appends and does
    // not replace: the size goes from 1 to 2 only when the file is listed.
    std::vector<TProfileInfo> list(1);
    const bool added = AP_AddProfile(path, list);
    // The C locale is restored before any QCOMPARE, because a failed check returns from the slot
    // and would leave the German locale set for later tests.
    QLocale::setDefault(QLocale::c());
    QCOMPARE(added, listed);
    QCOMPARE(list.size(), listed ? 2u : 1u);
    if (!listed)
        return;
    const TProfileInfo& p = list.back();
    QCOMPARE(p.ShortFileName, fileName);
    QTEST(p.DisplayName, "displayName");
    QTEST(p.SortIndex, "sortIndex");
    QTEST(uint(p.BgColor), "bg");
    QTEST(uint(p.FontColor), "fg");
}

void TestProfiles::quickSortPlacesEqualKeys_data()
{
    // Each key becomes the SortIndex of a file named a, b, c and so on, in order. The expected
    // order lists those names after sorting.
    QTest::addColumn<QList<double>>("keys"); // files a, b, c ... in this order
    QTest::addColumn<QString>("order");
    // Keys sort in ascending order, with -1 counting as the lowest. For keys 1.5, 2, 1, -1 on a to
    // d, the result is d(-1), c(1), a(1.5), b(2).
    QTest::newRow("2, 1, none") << QList<double>{2, 1, -1} << "c,b,a";
    QTest::newRow("1.5 between") << QList<double>{1.5, 2, 1, -1} << "d,c,a,b";
    // Rows with equal keys fix the exact order those files end in. That order is neither the input
    // order nor simply reversed: four files with -1 give c,d,a,b. Any change to SortProfileList's
    // partitioning shows up in these rows.
    QTest::newRow("all equal") << QList<double>{1, 1, 1} << "c,b,a";
    QTest::newRow("four without index") << QList<double>{-1, -1, -1, -1} << "c,d,a,b";
    QTest::newRow("pairs") << QList<double>{1, 2, 1, 2, 1} << "c,e,a,d,b";
    QTest::newRow("mixed") << QList<double>{3, 1, 2, 1, 3, -1} << "f,d,b,c,a,e";
    QTest::newRow("empty") << QList<double>{} << "";
}

void TestProfiles::quickSortPlacesEqualKeys()
{
    QFETCH(QList<double>, keys);
    QFETCH(QString, order);
    std::vector<TProfileInfo> list;
    for (int i = 0; i < keys.size(); ++i) {
        TProfileInfo p;
        p.ShortFileName = QString(QChar(u'a' + i));
        p.SortIndex = keys[i];
        list.push_back(p);
    }
    SortProfileList(list);
    QCOMPARE(Names(list), order);
}

void TestProfiles::getProfiles()
{
    QTemporaryDir dir;
    const TAppParams ap = ParamsFor(dir.path());
    WriteProfile(dir.filePath("b.ini"), ProfileText("SortIndex=2\nDisplayName=Two\\nlines\\tand tab"));
    WriteProfile(dir.filePath("A.ini"), ProfileText("SortIndex=1"));
    WriteProfile(dir.filePath("c.INI"), ProfileText(""));
    WriteProfile(dir.filePath("d.ini"), ProfileText("SortIndex=1.5"));
    WriteProfile(dir.filePath("foreign.ini"), QStringLiteral("[MAIN]\nAppName=Other\nAppVer=1.5\n"));
    WriteProfile(dir.filePath("__Last.ini"), ProfileText(""));
    WriteProfile(dir.filePath("notes.txt"), ProfileText(""));
    WriteProfile(dir.filePath("sub/e.ini"), ProfileText(""));

    AppStrings.SetEN();
    // The list starts with three empty entries; GetProfiles is expected to replace them and not to
    // append.
    std::vector<TProfileInfo> list(3); // whatever was listed before goes
    const QStringList entries = GetProfiles(ap, list);
    // c.INI is listed although its extension is upper case. The foreign AppName, __Last.ini, the
    // .txt file and the file in a subfolder are all left out. The order follows SortIndex: c has
    // none (-1), A is 1, d is 1.5, b is 2.
    QCOMPARE(Names(list), QStringLiteral("c.INI,A.ini,d.ini,b.ini"));
    // Two fixed entries come first, then one entry per listed file. Here a DisplayName's \n and \t
    // escapes do become real characters.
    QCOMPARE(entries, (QStringList{"The last session settings", "Encoder default settings", "c", "A", "d",
                                   "Two\nlines\tand tab"}));
    // The entry number is the list position plus 2, and the file name is matched without regard to
    // case. A name that is not listed gives 0.
    QCOMPARE(ProfileEntryOf(QStringLiteral("b.INI"), list), 5);
    QCOMPARE(ProfileEntryOf(QStringLiteral("none.ini"), list), 0);

    // A missing folder lists only the two fixed entries.
    const QStringList none = GetProfiles(ParamsFor(dir.filePath("missing")), list);
    QCOMPARE(none.size(), 2);
    QVERIFY(list.empty());
}

// An installed program: the user's folder and the shipped one are listed together, the user's copy wins.
void TestProfiles::userAndShippedProfiles()
{
    QTemporaryDir dir;
    TAppParams ap = ParamsFor(dir.filePath("user"));
    ap.ShippedProfilesDir = dir.filePath("shipped");
    // dvd.ini is in both folders with different display names, so the entry text shows which copy
    // was listed.
    WriteProfile(dir.filePath("user/mine.ini"), ProfileText("SortIndex=3\nDisplayName=Mine"));
    WriteProfile(dir.filePath("user/dvd.ini"), ProfileText("SortIndex=1\nDisplayName=My DVD"));
    WriteProfile(dir.filePath("user/__Last.ini"), ProfileText(""));
    WriteProfile(dir.filePath("shipped/dvd.ini"), ProfileText("SortIndex=1\nDisplayName=Shipped DVD"));
    WriteProfile(dir.filePath("shipped/small.ini"), ProfileText("SortIndex=2\nDisplayName=Small"));
    // A __Last.ini in the shipped folder is not listed either, even with a SortIndex.
    WriteProfile(dir.filePath("shipped/__Last.ini"), ProfileText("SortIndex=0"));

    AppStrings.SetEN();
    std::vector<TProfileInfo> list;
    const QStringList entries = GetProfiles(ap, list);
    // The user's dvd.ini replaces the shipped one, and the shipped small.ini fits in between by
    // SortIndex: My DVD is 1, Small is 2, Mine is 3.
    QCOMPARE(entries.mid(2), (QStringList{"My DVD", "Small", "Mine"}));
    // ProfileForEntry resolves each entry to the folder its file came from, not always to
    // ProfilesDir.
    QCOMPARE(ProfileForEntry(2, ap, list).FileName, dir.filePath("user/dvd.ini"));
    QCOMPARE(ProfileForEntry(3, ap, list).FileName, dir.filePath("shipped/small.ini"));
    QCOMPARE(ProfileForEntry(4, ap, list).FileName, dir.filePath("user/mine.ini"));

    // Portable: one folder, listed once.
    ap.ShippedProfilesDir = ap.ProfilesDir + QLatin1Char('/');
    QCOMPARE(GetProfiles(ap, list).mid(2), (QStringList{"My DVD", "Mine"}));
}

void TestProfiles::entryColors_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<uint>("profileBg");
    QTest::addColumn<uint>("profileFg");
    QTest::addColumn<uint>("bg");
    QTest::addColumn<uint>("fg");
    const uint def = RGBColor(236, 244, 238);
    const uint black = 0;
    // Entries 0 and 1 always use the fixed default pair, whatever colours the profile asks for.
    QTest::newRow("last session") << 0 << uint(kRed) << uint(kBlue) << def << black;
    QTest::newRow("defaults") << 1 << uint(kRed) << uint(kBlue) << def << black;
    // A profile whose background and text are both white also gets the default pair.
    QTest::newRow("white on white") << 2 << uint(kWhite) << uint(kWhite) << def << black;
    QTest::newRow("own colours") << 3 << uint(kRed) << uint(kWhite) << uint(kRed) << uint(kWhite);
    // Any other profile whose background equals its text colour is shown with a fixed contrasting
    // pair. A profile whose colours differ keeps them, as in the own-colours row.
    QTest::newRow("same colours") << 2 << uint(kBlue) << uint(kBlue) << uint(RGBColor(51, 51, 51))
                                  << uint(RGBColor(230, 230, 230));
}

void TestProfiles::entryColors()
{
    QFETCH(int, entry);
    QFETCH(uint, profileBg);
    QFETCH(uint, profileFg);
    TProfileInfo p;
    p.BgColor = profileBg;
    p.FontColor = profileFg;
    // The profile pointer is passed for every row, including entries 0 and 1, so those rows show
    // the entry number alone decides the fallback.
    const TEntryColors c = ProfileEntryColors(entry, &p);
    QTEST(uint(c.Background), "bg");
    QTEST(uint(c.Text), "fg");
}

void TestProfiles::shadeColor()
{
    // Each channel moves by the given percentage. The third case shows the result is limited to
    // 255 and that a zero channel stays zero.
    QCOMPARE(ShadeColor(RGBColor(236, 244, 238), 4), RGBColor(245, 253, 247));
    QCOMPARE(ShadeColor(RGBColor(100, 200, 255), -15), RGBColor(85, 170, 217));
    QCOMPARE(ShadeColor(RGBColor(200, 0, 255), 50), RGBColor(255, 0, 255));
}

void TestProfiles::profileForEntry()
{
    // The folder is never touched: ProfileForEntry only builds paths, so no files are needed.
    const TAppParams ap = ParamsFor(QStringLiteral("/p"));
    std::vector<TProfileInfo> list(2);
    list[0].ShortFileName = QStringLiteral("one.ini");
    list[1].ShortFileName = QStringLiteral("two.ini");
    struct Case
    {
        int entry;
        TProfileChoice::Kind kind;
        const char* file;
    };
    const Case cases[] = {
        {0, TProfileChoice::LoadFile, "/p/__Last.ini"}, {1, TProfileChoice::SetDefaults, ""},
        {2, TProfileChoice::LoadFile, "/p/one.ini"},    {3, TProfileChoice::LoadFile, "/p/two.ini"},
        {4, TProfileChoice::LoadFile, "/p/one.ini"},    {-1, TProfileChoice::Nothing, ""},
    };
    for (const Case& c : cases) {
        const TProfileChoice got = ProfileForEntry(c.entry, ap, list);
        QCOMPARE(got.Action, c.kind);
        QCOMPARE(got.FileName, QString::fromLatin1(c.file));
    }
    // With an empty list, a profile entry gives Nothing rather than a file path.
    QCOMPARE(ProfileForEntry(2, ap, {}).Action, TProfileChoice::Nothing);
}

void TestProfiles::saveLoadRoundTrip()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("all.ini"));
    EncoderSettings saved = NonDefaultSettings();
    const EncoderSettings defaults;
    const QStringList defaultFields = ProfileFields(defaults);
    const QStringList savedFields = ProfileFields(saved);
    // Every field except the audio track must differ from its default; otherwise a field that is
    // never saved or never loaded would still pass the round trip unnoticed.
    for (int i = 0; i < savedFields.size(); ++i) {
        if (!savedFields[i].startsWith(QLatin1String("cbAudioTrackNo=")))
            QVERIFY2(savedFields[i] != defaultFields[i], qPrintable(savedFields[i]));
    }
    // These two are job options set after the field check. They must not be written, and loading
    // must not change them.
    saved.edOutDir = QStringLiteral("/saved/out");
    saved.cbOutputExists = 2;
    SaveProfile(file, saved);

    EncoderSettings loaded;
    loaded.edOutDir = QStringLiteral("/mine");
    QVERIFY(LoadProfile(file, loaded));
    // The whole field list is compared at once, and QCOMPARE on two QStringLists reports the first
    // entry that differs.
    QCOMPARE(ProfileFields(loaded), savedFields);
    QCOMPARE(loaded.edOutDir, QStringLiteral("/mine")); // job options are no part of a profile
    // loaded started with the default of 0, so 0 here shows the saved 2 was not read back.
    QCOMPARE(loaded.cbOutputExists, 0);
}

void TestProfiles::loadValues_data()
{
    // Each line is split at the first = and then at the first / into section, key and value. An
    // empty string writes no key, so the field keeps the value loadValues set before loading.
    QTest::addColumn<QString>("lines"); // "SECTION/Key=value" lines
    QTest::addColumn<QString>("field"); // a field of ProfileFields
    QTest::addColumn<QString>("expected");

    // Codec names and indexes (the default video codec is H.264 in these rows).
    QTest::newRow("VideoCodec 3") << "AVI/VideoCodec=3"
                                  << "cbAviVideoCodec"
                                  << "3";
    QTest::newRow("VideoCodec x264") << "AVI/VideoCodec=x264"
                                     << "cbAviVideoCodec"
                                     << "2";
    QTest::newRow("VideoCodec WMV") << "AVI/VideoCodec=WMV"
                                    << "cbAviVideoCodec"
                                    << "6";
    // Codec names are matched without regard to case, so "motion jpeg" finds index 7.
    QTest::newRow("VideoCodec Motion JPEG") << "AVI/VideoCodec=motion jpeg"
                                            << "cbAviVideoCodec"
                                            << "7";
    QTest::newRow("VideoCodec unknown") << "AVI/VideoCodec=Theora"
                                        << "cbAviVideoCodec"
                                        << "2";
    QTest::newRow("VideoCodec 12") << "AVI/VideoCodec=12"
                                   << "cbAviVideoCodec"
                                   << "2";
    QTest::newRow("VideoCodec -1") << "AVI/VideoCodec=-1"
                                   << "cbAviVideoCodec"
                                   << "2";
    QTest::newRow("VideoCodec missing is Xvid") << ""
                                                << "cbAviVideoCodec"
                                                << "0";
    QTest::newRow("AudioCodec MP3") << "AUDIO/AudioCodec=MP3"
                                    << "cbAudioCodec"
                                    << "1";
    QTest::newRow("AudioCodec 7") << "AUDIO/AudioCodec=7"
                                  << "cbAudioCodec"
                                  << "7";
    // For the audio codec, an index or name it does not know falls back to 0. "copy" is index 8,
    // one past the last number accepted.
    QTest::newRow("AudioCodec 9") << "AUDIO/AudioCodec=9"
                                  << "cbAudioCodec"
                                  << "0";
    QTest::newRow("AudioCodec unknown") << "AUDIO/AudioCodec=FLAC"
                                        << "cbAudioCodec"
                                        << "0";
    QTest::newRow("AudioCodec copy") << "AUDIO/AudioCodec=copy"
                                     << "cbAudioCodec"
                                     << "8";
    QTest::newRow("AudioCodec missing") << ""
                                        << "cbAudioCodec"
                                        << "0";

    // Clamps and fallbacks.
    QTest::newRow("Volume 500") << "AUDIO/Volume=500"
                                << "tbAudioVolume"
                                << "300";
    QTest::newRow("Volume 0") << "AUDIO/Volume=0"
                              << "tbAudioVolume"
                              << "1";
    QTest::newRow("Interlacing 5") << "ADVANCED/Interlacing=5"
                                   << "cbInterlacing"
                                   << "0";
    QTest::newRow("Interlacing 2") << "ADVANCED/Interlacing=2"
                                   << "cbInterlacing"
                                   << "2";
    QTest::newRow("SaturationValue 31") << "ADVANCED/SaturationValue=31"
                                        << "tbSaturation"
                                        << "10";
    QTest::newRow("SaturationValue 0") << "ADVANCED/SaturationValue=0"
                                       << "tbSaturation"
                                       << "10";
    QTest::newRow("SaturationValue 30") << "ADVANCED/SaturationValue=30"
                                        << "tbSaturation"
                                        << "30";
    QTest::newRow("BrightnessValue 21") << "ADVANCED/BrightnessValue=21"
                                        << "tbBrightness"
                                        << "0";
    QTest::newRow("BrightnessValue -20") << "ADVANCED/BrightnessValue=-20"
                                         << "tbBrightness"
                                         << "-20";
    QTest::newRow("ConvertColorsValue 2") << "ADVANCED/ConvertColorsValue=2"
                                          << "cbConvertColors"
                                          << "0";
    // Some fields clamp (MPG VideoFormat 3 becomes 2, ResWidth 1 becomes 2, CropTop 6000 becomes
    // 5000), while others reset to 0 when out of range (MPEGVersion, AudioChannels,
    // ConvertColorsValue, Resolution).
    QTest::newRow("VideoFormat 3") << "MPG/VideoFormat=3"
                                   << "cbMpgVideo"
                                   << "2";
    QTest::newRow("VideoFormat 0") << "MPG/VideoFormat=0"
                                   << "cbMpgVideo"
                                   << "0";
    QTest::newRow("MPEGVersion 2") << "MPG/MPEGVersion=2"
                                   << "cbMpegVersion"
                                   << "0";
    QTest::newRow("AudioChannels 4") << "AUDIO/AudioChannels=4"
                                     << "cbAudioChannels"
                                     << "0";
    // The highest Resolution accepted depends on EncoderLists.Resolutions, which loadValues fills
    // with the built-in list. With that list, 16 is kept and 99 resets.
    QTest::newRow("Resolution past the list") << "ADVANCED/Resolution=99"
                                              << "cbResolution"
                                              << "0";
    QTest::newRow("Resolution last") << "ADVANCED/Resolution=16"
                                     << "cbResolution"
                                     << "16";
    QTest::newRow("ResWidth 1") << "ADVANCED/ResWidth=1"
                                << "udResWidth"
                                << "2";
    QTest::newRow("CropTop 6000") << "ADVANCED/CropTop=6000"
                                  << "udCropTop"
                                  << "5000";
    // Any non-zero boolean value reads as 1.
    QTest::newRow("Boolean 2") << "AUDIO/DoNotCopyAudio=2"
                               << "chAudioDontCopy"
                               << "1";

    // Texts: Auto stored as empty, the current value as default.
    QTest::newRow("VideoBitrate word") << "AVI/VideoBitrate=fast"
                                       << "cbAviVideoBitrate"
                                       << "Auto";
    QTest::newRow("VideoBitrate empty") << "AVI/VideoBitrate="
                                        << "cbAviVideoBitrate"
                                        << "Auto";
    QTest::newRow("VideoBitrate 1500") << "AVI/VideoBitrate=1500"
                                       << "cbAviVideoBitrate"
                                       << "1500";
    QTest::newRow("VideoBitrate missing") << ""
                                          << "cbAviVideoBitrate"
                                          << "2000";
    QTest::newRow("VideoFPS empty") << "AVI/VideoFPS="
                                    << "cbAviVideoFPS"
                                    << "Auto";
    QTest::newRow("VideoFPS 29.97") << "AVI/VideoFPS=29.97"
                                    << "cbAviVideoFPS"
                                    << "29.97";
    QTest::newRow("VideoFPS missing") << ""
                                      << "cbAviVideoFPS"
                                      << "50";
    QTest::newRow("EncoderThreads word") << "AVI/EncoderThreads=many"
                                         << "cbAviVideoThreads"
                                         << "Auto";
    QTest::newRow("MPG VideoFPS empty") << "MPG/VideoFPS="
                                        << "cbMpgVideoFPS"
                                        << "Auto";
    QTest::newRow("AudioBitrate missing") << ""
                                          << "cbAudioBitrate"
                                          << "Auto";
    QTest::newRow("AudioSampling 44100") << "AUDIO/AudioSampling=44100"
                                         << "cbAudioSampling"
                                         << "44100";
    // &quot; in the file is read back as a double quote.
    QTest::newRow("&quot;") << "ADVANCED/AdditionalParams=-metadata title=&quot;A B&quot;"
                            << "meParams"
                            << "-metadata title=\"A B\"";
    QTest::newRow("RotateValue 90") << "ADVANCED/RotateValue=90"
                                    << "cbRotate"
                                    << "90";
    // A rotate value that is not a number keeps the current 45 rather than becoming Auto.
    QTest::newRow("RotateValue word") << "ADVANCED/RotateValue=left"
                                      << "cbRotate"
                                      << "45";
    // OutputFormat mpg gives the MPG format (1), any other word gives 0, and a missing key keeps
    // the tsMpg set before loading.
    QTest::newRow("OutputFormat mpg") << "MAIN/OutputFormat=mpg"
                                      << "pcVideoFormat"
                                      << "1";
    QTest::newRow("OutputFormat other") << "MAIN/OutputFormat=mkv"
                                        << "pcVideoFormat"
                                        << "0";
    QTest::newRow("OutputFormat missing") << ""
                                          << "pcVideoFormat"
                                          << "1";
}

void TestProfiles::lineBreakInValueIsRefused()
{
    TRecorder recorder;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("planted.ini"));
    // The file already holds VideoAspect=4:3, so the test can check the refused values neither
    // reach the file nor remove what it held.
    WriteProfile(file, ProfileText({}) + QStringLiteral("[AVI]\nVideoAspect=4:3\n"));
    EncoderSettings es;
    // Both values carry a line break followed by text that would read as a new key or section if
    // it were written as is.
    es.cbAviVideoAspect = QStringLiteral("16:9\n[AUDIO]\nAudioCodec=copy");
    es.cbVideoTag = QStringLiteral("XVID\r\nVolume=300");
    SetNotifier(&recorder);
    SaveProfile(file, es);
    SetNotifier(nullptr);
    // Both refused keys are reported in one message, each named as SECTION/Key.
    QCOMPARE(recorder.Messages.size(), 1);
    QVERIFY2(recorder.Messages[0].contains("AVI/VideoAspect") && recorder.Messages[0].contains("ADVANCED/VideoTag"),
             qPrintable(recorder.Messages[0]));
    // Neither injected line reached the file: no "copy" from the aspect value and no "300" from
    // the tag.
    QVERIFY(!ReadBytes(file).contains("copy") && !ReadBytes(file).contains("300"));

    EncoderSettings loaded;
    QVERIFY(LoadProfile(file, loaded));
    QCOMPARE(loaded.cbAviVideoAspect, QStringLiteral("4:3"));
    // Audio codec and volume keep their defaults, so no key was planted in another section.
    QCOMPARE(loaded.cbAudioCodec, EncoderSettings{}.cbAudioCodec);
    QCOMPARE(loaded.tbAudioVolume, 100);
}

void TestProfiles::videoTagRefusedWhenRead_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("kept");
    // The rows keep tags of one to four characters, and refuse a tag with a blank, a fifth
    // character, a tab or a character outside ASCII.
    QTest::newRow("four letters") << "DX50" << true;
    QTest::newRow("one letter") << "X" << true;
    QTest::newRow("blank inside") << "XV ID" << false;
    QTest::newRow("five letters") << "DIVX5" << false;
    QTest::newRow("tab inside") << "X\tID" << false;
    QTest::newRow("not ASCII") << QStringLiteral("X\u00e9") << false;
}

void TestProfiles::videoTagRefusedWhenRead()
{
    QFETCH(QString, tag);
    QFETCH(bool, kept);
    TRecorder recorder;
    SetNotifier(&recorder);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tag.ini"));
    // ForceVideoTag=1 turns the tag on, so a kept tag must leave chVideoFourcc set and a refused
    // one must clear it.
    WriteProfile(file, ProfileText({}) + QStringLiteral("[ADVANCED]\nForceVideoTag=1\nVideoTag=") + tag + "\n");
    EncoderSettings es;
    QVERIFY(LoadProfile(file, es));
    // The notifier is removed before the checks, because a failed check returns at once and would
    // leave the recorder, a local, still registered after it is gone.
    SetNotifier(nullptr);
    QCOMPARE(es.chVideoFourcc, kept);
    QCOMPARE(es.cbVideoTag, kept ? tag : QString());
    // A refused tag brings exactly one message, naming the tag and the file it came from.
    QCOMPARE(recorder.Messages.size(), kept ? 0 : 1);
    if (!kept)
        QVERIFY2(recorder.Messages[0].contains(tag) && recorder.Messages[0].contains("tag.ini"),
                 qPrintable(recorder.Messages[0]));
}

void TestProfiles::loadValues()
{
    QFETCH(QString, lines);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.ini"));
    IniFile ini(file);
    for (const QString& line : lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString path = line.section(QLatin1Char('='), 0, 0);
        ini.WriteString(path.section(QLatin1Char('/'), 0, 0), path.section(QLatin1Char('/'), 1),
                        line.section(QLatin1Char('='), 1));
    }
    // Only AppName is written, with no AppVer. LoadProfile is expected to accept the file all the
    // same; listing needs a version, but loading does not.
    ini.WriteString(QStringLiteral("MAIN"), QStringLiteral("AppName"), QStringLiteral("Corvana"));
    ini.Save();

    AppStrings.SetEN();
    EncoderLists.Resolutions = BuiltInResolutions();
    const int oldDefault = DefaultVideoCodecIndex;
    // The default codec index is set to 2, which the VideoCodec rows rely on.
    DefaultVideoCodecIndex = 2;
    EncoderSettings es;
    // These starting values are what the rows with a missing or unreadable key expect to find
    // after loading.
    es.pcVideoFormat = tsMpg;
    es.cbAviVideoBitrate = QStringLiteral("2000");
    es.cbAviVideoFPS = QStringLiteral("50");
    es.cbRotate = QStringLiteral("45");
    const bool loaded = LoadProfile(file, es);
    // The old default is restored before QVERIFY, because a failed check returns at once and would
    // leave 2 in place for every later test.
    DefaultVideoCodecIndex = oldDefault;
    QVERIFY(loaded);
    const QStringList fields = ProfileFields(es);
    const auto it = std::find_if(fields.begin(), fields.end(),
                                 [&](const QString& f) { return f.startsWith(field + QLatin1Char('=')); });
    QVERIFY(it != fields.end());
    // The expected value is everything after "field=" in the matching ProfileFields line.
    QCOMPARE(it->mid(field.size() + 1), expected);
}

void TestProfiles::saveWritesKeysInOrder()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("order.ini"));
    AppStrings.SetEN();
    EncoderSettings es;
    // Texts that need normalising: a bitrate word, an aspect with blanks around it, a rotate word,
    // and parameters over two lines with blanks at both ends.
    es.cbAviVideoBitrate = QStringLiteral("fast");
    es.cbAviVideoAspect = QStringLiteral(" 4:3 ");
    es.cbRotate = QStringLiteral("upside down");
    es.meParams = QStringLiteral("  -metadata title=\"A B\"\n-metadata artist=\"C\"  ");
    SaveProfile(file, es);
    const IniFile ini(file);
    // Sections and keys must come out in this fixed order. IniFile lists them in file order.
    QCOMPARE(ini.Sections(), (QStringList{"MAIN", "AVI", "MPG", "AUDIO", "ADVANCED"}));
    QCOMPARE(ini.Keys("MAIN"), (QStringList{"AppName", "AppVer", "OutputFormat"}));
    QCOMPARE(ini.Keys("AVI"), (QStringList{"VideoCodec", "VideoBitrate", "VideoFPS", "VideoAspect", "Video2Pass",
                                           "DoNotCopyVideo", "EncoderThreads"}));
    QCOMPARE(ini.Keys("MPG"),
             (QStringList{"VideoFormat", "MPEGVersion", "VideoBitrate", "VideoFPS", "Video2Pass", "DoNotCopyVideo"}));
    QCOMPARE(ini.Keys("AUDIO"),
             (QStringList{"AudioCodec", "AudioBitrate", "AudioSampling", "AudioChannels", "DoNotCopyAudio", "Volume"}));
    QCOMPARE(ini.Keys("ADVANCED"),
             (QStringList{"Resolution",  "ResWidth",        "ResHeight",          "ForceVideoTag", "VideoTag",
                          "CropTop",     "CropBottom",      "CropLeft",           "CropRight",     "AdditionalParams",
                          "Interlacing", "ConvertColors",   "ConvertColorsValue", "Brightness",    "BrightnessValue",
                          "Saturation",  "SaturationValue", "FlipHorizontal",     "FlipVertical",  "Negative",
                          "Rotate",      "RotateValue"}));
    const QString text = ini.Text();
    // "VideoBitrate=\r" shows that the bitrate word is stored empty and that lines end in CR LF.
    // The aspect is trimmed, the two parameter lines are joined by one space with quotes written
    // as &quot;, the rotate word becomes 180, and the default codecs are written as Xvid and AUTO.
    for (const char* line : {"AppName=Corvana", "AppVer=1.5", "OutputFormat=AVI", "VideoCodec=Xvid", "VideoBitrate=\r",
                             "VideoFPS=\r", "VideoAspect=4:3\r", "AudioCodec=AUTO",
                             "AdditionalParams=-metadata title=&quot;A B&quot; -metadata artist=&quot;C&quot;\r",
                             "RotateValue=180", "Volume=100", "Video2Pass=0"})
        QVERIFY2(text.contains(QLatin1String(line)), line);
}

void TestProfiles::saveKeepsKeysItNeverWrites()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("shipped.ini"));
    // DisplayName, SortIndex and the colours belong to the file, not to the settings. OutputFormat
    // and VideoCodec are keys SaveProfile writes itself, and the [MINE] section is unknown to it.
    WriteProfile(file, ProfileText("DisplayName=DVD\\nPAL [clb=#F00]\nSortIndex=1.5\nBgColor=#F00\nFontColor=#FFF\n"
                                   "OutputFormat=MPG\n[AVI]\nVideoCodec=H.264\n[MINE]\nnote=keep me"));
    // SaveProfile rewrites an existing file in place rather than replacing it.
    SaveProfile(file, EncoderSettings{});
    const IniFile ini(file);
    // Keys that SaveProfile never writes keep their exact text, escapes and marker included.
    QCOMPARE(ini.ReadString("MAIN", "DisplayName"), QStringLiteral("DVD\\nPAL [clb=#F00]"));
    QCOMPARE(ini.ReadString("MAIN", "SortIndex"), QStringLiteral("1.5"));
    QCOMPARE(ini.ReadString("MAIN", "BgColor"), QStringLiteral("#F00"));
    QCOMPARE(ini.ReadString("MAIN", "FontColor"), QStringLiteral("#FFF"));
    QCOMPARE(ini.ReadString("MINE", "note"), QStringLiteral("keep me"));
    // Keys that SaveProfile does write are overwritten with the values from the settings.
    QCOMPARE(ini.ReadString("MAIN", "OutputFormat"), QStringLiteral("AVI"));
    QCOMPARE(ini.ReadString("AVI", "VideoCodec"), QStringLiteral("Xvid"));
    std::vector<TProfileInfo> list;
    // The rewritten file must still be listed, with its SortIndex unchanged.
    QVERIFY(AP_AddProfile(file, list));
    QCOMPARE(list[0].SortIndex, 1.5);
}

void TestProfiles::missingAndDeletedFiles()
{
    QTemporaryDir dir;
    const TAppParams ap = ParamsFor(dir.path());
    const QString file = dir.filePath(QStringLiteral("gone.ini"));
    WriteProfile(file, ProfileText("[AUDIO]\nVolume=50"));
    std::vector<TProfileInfo> list;
    // The file is listed first and deleted afterwards, so the list still names a file that no
    // longer exists.
    GetProfiles(ap, list);
    QCOMPARE(list.size(), 1u);
    QFile::remove(file);

    const EncoderSettings before = NonDefaultSettings();
    EncoderSettings es = before;
    QVERIFY(!LoadProfile(file, es));
    // Entry 2 is gone.ini from the list built above.
    QVERIFY(!cbProfileNewChange(2, es, ap, list));
    QVERIFY(!actLoadSelectedProfile(0, es, ap, list)); // no last-session profile yet
    // All three failed loads must leave every field as it was, not half loaded.
    QCOMPARE(ProfileFields(es), ProfileFields(before));

    // A folder where a profile is expected is no profile either.
    QDir().mkpath(file);
    QVERIFY(!LoadProfile(file, es));
    QCOMPARE(ProfileFields(es), ProfileFields(before));
}

void TestProfiles::profileCommands()
{
    QTemporaryDir dir;
    const TAppParams ap = ParamsFor(dir.filePath(QStringLiteral("profiles")));
    QDir().mkpath(ap.ProfilesDir);
    AppStrings.SetEN();
    WriteProfile(ap.ProfilesDir + QStringLiteral("/b.ini"), ProfileText("SortIndex=5"));
    std::vector<TProfileInfo> list;

    // Saved into the profiles folder: listed again, the saved file selected.
    EncoderSettings es = NonDefaultSettings();
    // Saving into the profiles folder lists the folder again: two fixed entries plus a.ini and
    // b.ini. a.ini has no SortIndex (-1), so it sorts first and is selected as entry 2.
    TProfileComboUpdate u = actSaveProfile(ap.ProfilesDir + QStringLiteral("/a.ini"), es, ap, list);
    QVERIFY(u.Relisted);
    QCOMPARE(u.Entries.size(), 4);
    QCOMPARE(u.Selected, 2);
    QCOMPARE(list[0].ShortFileName, QStringLiteral("a.ini"));

    // Saved elsewhere: the list stays.
    u = actSaveProfile(dir.filePath(QStringLiteral("elsewhere.ini")), es, ap, list);
    QVERIFY(!u.Relisted);
    QCOMPARE(u.Selected, -1);

    // A failed save reaches the caller.
    QVERIFY_THROWS_EXCEPTION(std::system_error,
                             actSaveProfile(dir.filePath(QStringLiteral("no/such/dir/x.ini")), es, ap, list));

    // The last session, the defaults and a listed profile.
    QVERIFY(SaveLastSessionProfile(es, ap));
    EncoderSettings other;
    other.edOutDir = QStringLiteral("/keep");
    QVERIFY(actLoadSelectedProfile(0, other, ap, list));
    QCOMPARE(ProfileFields(other), ProfileFields(es));
    // Entry 1 resets the profile fields to their defaults but keeps the job option edOutDir.
    QVERIFY(actLoadSelectedProfile(1, other, ap, list));
    QCOMPARE(ProfileFields(other), ProfileFields(EncoderSettings{}));
    QCOMPARE(other.edOutDir, QStringLiteral("/keep"));
    // Entry 2 is still a.ini from the listing made when it was saved.
    QVERIFY(actLoadSelectedProfile(2, other, ap, list));
    QCOMPARE(ProfileFields(other), ProfileFields(es));

    // A file of another program is not listed but loads through the dialog.
    const QString foreign = dir.filePath(QStringLiteral("foreign.ini"));
    // The file has no [MAIN] section, so it is not listed, yet actLoadProfile still reads its
    // values.
    WriteProfile(foreign, QStringLiteral("[AUDIO]\nVolume=150\n"));
    QVERIFY(!AP_AddProfile(foreign, list));
    QVERIFY(actLoadProfile(foreign, other));
    QCOMPARE(other.tbAudioVolume, 150);

    // The last-session save swallows its failures.
    TAppParams broken = ap;
    // Unlike actSaveProfile, a failure here is reported by returning false and nothing is thrown.
    broken.LastProfileFile = dir.filePath(QStringLiteral("no/such/dir/__Last.ini"));
    QVERIFY(!SaveLastSessionProfile(es, broken));
}

void TestProfiles::shippedProfiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("entry");
    // Only the fields listed here are checked, and each must appear exactly as written in
    // ProfileFields.
    QTest::addColumn<QStringList>("fields"); // fields of ProfileFields that differ from the defaults
    // The entry numbers follow the sort order that the shipped files' own SortIndex values give.
    QTest::newRow("DVD PAL") << "DVD_PAL.ini" << 2 << QStringList{"pcVideoFormat=1", "cbMpgVideo=0", "cbMpegVersion=1"};
    QTest::newRow("H.264") << "AVI_H264_High_Quality.ini" << 3
                           << QStringList{"cbAviVideoCodec=2", "cbAviVideoBitrate=4000", "chAviVideo2Pass=1",
                                          "cbAudioCodec=1", "cbAudioBitrate=192"};
    QTest::newRow("Xvid") << "AVI_Xvid_Small.ini" << 4
                          << QStringList{"cbAviVideoCodec=0", "cbAviVideoBitrate=700", "cbAudioBitrate=96"};
    QTest::newRow("MP3") << "MP3_Audio_Only.ini" << 5
                         << QStringList{"chAviVideoDontCopy=1", "cbAudioCodec=1", "cbAudioSampling=44100"};
}

void TestProfiles::shippedProfiles()
{
    QFETCH(QString, file);
    QFETCH(int, entry);
    QFETCH(QStringList, fields);
    AppStrings.SetEN();
    QTemporaryDir dir;
    // The shipped profiles folder sits next to the application. The last-session file is moved
    // into a temporary folder, so entry 0 never points into the shipped folder.
    TAppParams ap = ParamsFor(AppDir() + QStringLiteral("/profiles"));
    ap.LastProfileFile = dir.filePath(QStringLiteral("__Last.ini"));
    std::vector<TProfileInfo> list;
    const QStringList entries = GetProfiles(ap, list);
    QCOMPARE(ProfileEntryOf(file, list), entry);
    // A literal backslash-n in the entry would mean the display name's escape was not turned into
    // a line break.
    QVERIFY(!entries[entry].contains(QLatin1String("\\n")));

    EncoderSettings es;
    QVERIFY(actLoadSelectedProfile(entry, es, ap, list));
    const QStringList got = ProfileFields(es);
    for (const QString& f : fields)
        QVERIFY2(got.contains(f), qPrintable(f));

    // Shipped files are complete: saving what they load gives the same text.
    const QString original = ap.ProfilesDir + QLatin1Char('/') + file;
    const QString copy = dir.filePath(file);
    QVERIFY(QFile::copy(original, copy));
    // The copy is given owner read and write, so SaveProfile can rewrite it even when the source
    // file is read-only.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    SaveProfile(copy, es);
    // Comparing the whole text shows that the shipped file sets every key SaveProfile writes, in
    // the same order and format.
    QCOMPARE(IniFile(copy).Text(), IniFile(original).Text());
}

void TestProfiles::cliCommandTakesProfile()
{
    const QString cli = QCoreApplication::applicationDirPath() + QStringLiteral("/corvana-cli");
    // The test is skipped, not failed, when the command-line program is not built next to the test
    // binary.
    if (!QFileInfo(cli).isExecutable())
        QSKIP("corvana-cli is not built");
    const QString profiles = AppDir() + QStringLiteral("/profiles/");
    QString out;
    QCOMPARE(RunProgram(cli, {"command", "--profile", profiles + "DVD_PAL.ini"}, &out), 0);
    QVERIFY2(out.contains(QLatin1String("-target pal-dvd")), qPrintable(out));
    QCOMPARE(RunProgram(cli, {"command", "--profile", profiles + "AVI_H264_High_Quality.ini"}, &out), 0);
    QVERIFY2(out.contains(QLatin1String("-c:v libx264")) && out.contains(QLatin1String("-b:v 4000k")), qPrintable(out));
    // A later --avi wins over the profile's format.
    QCOMPARE(RunProgram(cli, {"command", "--profile", profiles + "DVD_PAL.ini", "--avi"}, &out), 0);
    QVERIFY2(!out.contains(QLatin1String("pal-dvd")), qPrintable(out));

    // A profile that does not exist gives exit code 1 with a message. --profile with no value
    // gives exit code 2.
    QCOMPARE(RunProgram(cli, {"command", "--profile", profiles + "none.ini"}, &out), 1);
    QVERIFY(out.contains(QLatin1String("no such profile")));
    QCOMPARE(RunProgram(cli, {"command", "--profile"}, &out), 2);
}

QTEST_GUILESS_MAIN(TestProfiles)
#include "test_profiles.moc"
