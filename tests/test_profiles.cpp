// Encoder profiles: the listed files, their order, texts and colours, and what an entry loads.

#include "settings/profilelist.h"

#include "testsupport.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

using namespace crvn;
using namespace crvn::test;

namespace {

constexpr TColor kRed = RGBColor(255, 0, 0);
constexpr TColor kBlue = RGBColor(0, 0, 255);
constexpr TColor kWhite = RGBColor(255, 255, 255);

QString ProfileText(const QString& mainLines)
{
    return QStringLiteral("[MAIN]\nAppName=Corvana\nAppVer=1.5\n") + mainLines + QLatin1Char('\n');
}

void WriteProfile(const QString& path, const QString& text) { WriteBytes(path, text.toUtf8()); }

TAppParams ParamsFor(const QString& dir)
{
    TAppParams ap;
    ap.ProfilesDir = dir;
    ap.LastProfileFile = dir + QStringLiteral("/__Last.ini");
    return ap;
}

QString Names(const std::vector<TProfileInfo>& list)
{
    QStringList names;
    for (const TProfileInfo& p : list)
        names << p.ShortFileName;
    return names.join(QLatin1Char(','));
}

} // namespace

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
    void entryColors_data();
    void entryColors();
    void shadeColor();
    void profileForEntry();
};

void TestProfiles::colorFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<uint>("color");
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
    QTest::newRow("no file") << "a.ini" << QString() << false << "" << -1.0 << w << w;
    QTest::newRow("no AppName") << "a.ini" << "[MAIN]\nAppVer=1.5\n" << false << "" << -1.0 << w << w;
    QTest::newRow("other version") << "a.ini" << "[MAIN]\nAppName=Corvana\nAppVer=1.4\n" << false << "" << -1.0 << w
                                   << w;
    QTest::newRow("any case") << "a.ini" << "[main]\nappname=CORVANA\nappver=1.5\n" << true << "a" << -1.0 << w << w;
    QTest::newRow("name from file") << "My.Profile.ini" << ProfileText("") << true << "My.Profile" << -1.0 << w << w;
    QTest::newRow("display name") << "a.ini" << ProfileText("DisplayName=DVD\\nPAL") << true << "DVD\\nPAL" << -1.0
                                  << w << w;
    QTest::newRow("[clb= marker") << "a.ini" << ProfileText("DisplayName=Red [CLB=#F00]") << true << "Red " << -1.0
                                  << w << w;
    QTest::newRow("[clf= marker") << "a.ini" << ProfileText("DisplayName=Ab[clf=$000000]c") << true << "Ab" << -1.0
                                  << w << w;
    QTest::newRow("SortIndex 1.5") << "a.ini" << ProfileText("SortIndex=1.5") << true << "a" << 1.5 << w << w;
    QTest::newRow("SortIndex not a number") << "a.ini" << ProfileText("SortIndex=first") << true << "a" << -1.0 << w
                                            << w;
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
    if (!text.isNull())
        WriteProfile(path, text);
    // The decimal point is read the same under a locale that writes a comma.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::vector<TProfileInfo> list(1);
    const bool added = AP_AddProfile(path, list);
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
    QTest::addColumn<QList<double>>("keys"); // files a, b, c ... in this order
    QTest::addColumn<QString>("order");
    QTest::newRow("2, 1, none") << QList<double>{2, 1, -1} << "c,b,a";
    QTest::newRow("1.5 between") << QList<double>{1.5, 2, 1, -1} << "d,c,a,b";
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
    std::vector<TProfileInfo> list(3); // whatever was listed before goes
    const QStringList entries = GetProfiles(ap, list);
    QCOMPARE(Names(list), QStringLiteral("c.INI,A.ini,d.ini,b.ini"));
    QCOMPARE(entries, (QStringList{"The last session settings", "Encoder default settings", "c", "A", "d",
                                   "Two\nlines\tand tab"}));
    QCOMPARE(ProfileEntryOf(QStringLiteral("b.INI"), list), 5);
    QCOMPARE(ProfileEntryOf(QStringLiteral("none.ini"), list), 0);

    // A missing folder lists only the two fixed entries.
    const QStringList none = GetProfiles(ParamsFor(dir.filePath("missing")), list);
    QCOMPARE(none.size(), 2);
    QVERIFY(list.empty());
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
    QTest::newRow("last session") << 0 << uint(kRed) << uint(kBlue) << def << black;
    QTest::newRow("defaults") << 1 << uint(kRed) << uint(kBlue) << def << black;
    QTest::newRow("white on white") << 2 << uint(kWhite) << uint(kWhite) << def << black;
    QTest::newRow("own colours") << 3 << uint(kRed) << uint(kWhite) << uint(kRed) << uint(kWhite);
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
    const TEntryColors c = ProfileEntryColors(entry, &p);
    QTEST(uint(c.Background), "bg");
    QTEST(uint(c.Text), "fg");
}

void TestProfiles::shadeColor()
{
    QCOMPARE(ShadeColor(RGBColor(236, 244, 238), 4), RGBColor(245, 253, 247));
    QCOMPARE(ShadeColor(RGBColor(100, 200, 255), -15), RGBColor(85, 170, 217));
    QCOMPARE(ShadeColor(RGBColor(200, 0, 255), 50), RGBColor(255, 0, 255));
}

void TestProfiles::profileForEntry()
{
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
    QCOMPARE(ProfileForEntry(2, ap, {}).Action, TProfileChoice::Nothing);
}

QTEST_GUILESS_MAIN(TestProfiles)
#include "test_profiles.moc"
