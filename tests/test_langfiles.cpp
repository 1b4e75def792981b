// Language files: the list of languages, the start-up language, switching, and the shipped translations.

#include "core/appparams.h"
#include "core/inifile.h"
#include "lang/appstrings.h"
#include "lang/langinilist.h"
#include "lang/langswitch.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <system_error>
#include <unistd.h>

using namespace crvn;
using namespace crvn::test;

namespace {

// Builds an [INFO] section for a test language file. A null name leaves its key out entirely,
// while an empty but non-null name writes the key with no value, so tests can tell a missing
// display name from a blank one. The body is appended after the section unchanged.
QByteArray LangIni(const QByteArray& english, const QByteArray& native, const QByteArray& body = {})
{
    QByteArray ini = "[INFO]\n";
    if (!english.isNull())
        ini += "LangName_InEnglish=" + english + "\n";
    if (!native.isNull())
        ini += "LangName_Native=" + native + "\n";
    return ini + body;
}

// Reduces each list entry to its bare file name, so comparisons do not depend on the temporary
// folder's path.
QStringList ShortNames(const TLangIniList& list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out << QFileInfo(list[i].FileName).fileName();
    return out;
}

// German translates two [MAIN] texts and French only one, so a switch from German to French shows
// whether a text the new file lacks falls back to English.
const QByteArray GermanIni = LangIni("German", "Deutsch", "[MAIN]\nAuto=Automatisch\nCustom=Benutzerdefiniert\n");
const QByteArray FrenchIni = LangIni("French", "Français", "[MAIN]\nAuto=Automatique\n");

} // namespace

class TestLangFiles : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void addIniFilesFromDir_data();
    void addIniFilesFromDir();
    void addIniFilesFromMissingDir();
    void lookups_data();
    void lookups();

    void langFileForLocale_data();
    void langFileForLocale();
    void initLang_data();
    void initLang();

    void switchNotifiesEveryWindowInOrder();
    void switchFallsBackToEnglish();
    void switchWithoutMatchChangesNothing();
    void switchToDeletedFileShowsEnglish();
    void switchToUnreadableFileStillTellsWindows();
    void subscriptions();

    void shippedLanguageFiles();

private:
    QString LangFile(const QString& name) const { return m_dir->filePath("lang/" + name); }

    // Recreated for every test in init, so each test gets an empty lang folder and its own
    // settings file path.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestLangFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkdir("lang"));
    // The language folder, settings path, texts and list are globals shared by all tests, so each
    // test points them into its own temporary directory and starts from English texts, no chosen
    // language and an empty list.
    AppParams.LangDir = m_dir->filePath("lang");
    AppParams.IniName = m_dir->filePath("corvana.ini");
    AppParams.LanguageIni.clear();
    FirstRun = false;
    AppStrings.SetEN();
    LangIniList = TLangIniList{};
}

void TestLangFiles::cleanup()
{
    // Drops the subscription of every window kind from value 0 up to CheckUpdate, so a callback
    // capturing a finished test's locals is never called by a later test.
    for (int k = 0; k <= int(TLangWindow::CheckUpdate); ++k)
        UnsubscribeLangChange(TLangWindow(k));
    m_dir.reset();
}

void TestLangFiles::addIniFilesFromDir_data()
{
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QStringList>("listed");
    // Sorted by name whatever the directory order; extension matched in any case; files without a display name,
    // folders and subfolders' files are left out.
    const QStringList all = {"A.INI", "a.ini", "b.ini", "German.ini", "z.Ini"};
    // The rows differ only in how the extension is spelled: with or without a dot and in any case,
    // all three give the same five files. Letters compare without regard to case, which puts
    // German.ini between b.ini and z.Ini.
    QTest::newRow("ini") << "ini" << all;
    QTest::newRow(".ini") << ".ini" << all;
    QTest::newRow("INI") << "INI" << all;
    // With "txt" only notes.txt matches, and the .ini files are skipped even though they carry
    // names.
    QTest::newRow("txt") << "txt" << QStringList{"notes.txt"};
}

void TestLangFiles::addIniFilesFromDir()
{
    QFETCH(QString, ext);
    QFETCH(QStringList, listed);
    const QString dir = AppParams.LangDir;
    WriteBytes(dir + "/z.Ini", LangIni("Zulu", "isiZulu"));
    WriteBytes(dir + "/b.ini", LangIni("Bee", "Bee"));
    WriteBytes(dir + "/German.ini", GermanIni);
    WriteBytes(dir + "/a.ini", LangIni("a", "a"));
    WriteBytes(dir + "/A.INI", LangIni("A", "A"));
    // noinfo.ini has no [INFO] section, noname.ini lacks the English name key and emptyname.ini
    // has it blank. None of these three is listed, because LangName_InEnglish is the display name
    // key below.
    WriteBytes(dir + "/noinfo.ini", "[MAIN]\nAuto=x\n");
    WriteBytes(dir + "/noname.ini", LangIni(QByteArray(), "Native only"));
    WriteBytes(dir + "/emptyname.ini", LangIni("", "Empty"));
    WriteBytes(dir + "/notes.txt", LangIni("Notes", "Notes"));
    // A file in a subfolder and a folder whose name ends in .ini check that only plain files
    // directly inside the folder are taken.
    WriteBytes(dir + "/sub/Deeper.ini", LangIni("Deeper", "Deeper"));
    QVERIFY(QDir(dir).mkdir("folder.ini"));

    TLangIniList list;
    // AddIniFilesFromDir reads each display name from this section and key, so both must be set
    // before the call.
    list.SectionWithDisplayName = "INFO";
    list.DisplayNameID = "LangName_InEnglish";
    list.AddIniFilesFromDir(dir, ext);
    QCOMPARE(ShortNames(list), listed);

    if (ext == "ini") {
        // Index 3 is German.ini among the five sorted files. Besides its display name, the item
        // also carries both language names from [INFO].
        const TLangIniListItem& de = list[3];
        QCOMPARE(de.FileName, dir + "/German.ini");
        QCOMPARE(de.DisplayName, QString("German"));
        QCOMPARE(de.LangName_InEnglish, QString("German"));
        QCOMPARE(de.LangName_Native, QString("Deutsch"));
    }
}

void TestLangFiles::addIniFilesFromMissingDir()
{
    WriteBytes(LangFile("German.ini"), GermanIni);
    // A language folder that does not exist gives an empty list, not an error.
    AppParams.LangDir = m_dir->filePath("nothere");
    PrepareLangIniList();
    QCOMPARE(LangIniList.Count(), 0);
    AppParams.LangDir = m_dir->filePath("lang");
    PrepareLangIniList();
    QCOMPARE(LangIniList.Count(), 1);
    // PrepareLangIniList sets the section and key itself, unlike the bare TLangIniList built in
    // the test above.
    QCOMPARE(LangIniList.SectionWithDisplayName, QString("INFO"));
    QCOMPARE(LangIniList.DisplayNameID, QString("LangName_InEnglish"));
    // Rebuilding replaces, never appends.
    PrepareLangIniList();
    QCOMPARE(LangIniList.Count(), 1);
}

void TestLangFiles::lookups_data()
{
    QTest::addColumn<bool>("byNative");
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("index");
    // The index column points into rowOrder in lookups, not into the list's sorted order; -1 means
    // no match is expected.
    QTest::newRow("native exact") << true << "Deutsch" << 1;
    QTest::newRow("native other case and blanks") << true << "  dEUTSCH " << 1;
    // Spanish.ini stores its native name padded with blanks, so the stored side is trimmed as well
    // as the query.
    QTest::newRow("native stored with blanks") << true << "Castellano" << 3;
    // Upper-case Ç still matches Français, so the case-insensitive match covers non-ASCII letters.
    QTest::newRow("native non-ASCII case") << true << "FRANÇAIS" << 2;
    // Brazil.ini and Portugal.ini share this native name once case is ignored. Brazil.ini comes
    // first in the sorted list and is the one returned.
    QTest::newRow("same native name: first file") << true << "Português" << 0;
    QTest::newRow("native missing") << true << "Klingon" << -1;
    QTest::newRow("native empty") << true << "" << -1;
    QTest::newRow("file exact") << false << "German.ini" << 1;
    QTest::newRow("file other case and blanks") << false << " GERMAN.INI  " << 1;
    // A query with a folder part matches nothing, because only bare file names are compared.
    QTest::newRow("file with folder") << false << "lang/German.ini" << -1;
    QTest::newRow("file missing") << false << "Dutch.ini" << -1;
    QTest::newRow("file empty") << false << "" << -1;
}

void TestLangFiles::lookups()
{
    QFETCH(bool, byNative);
    QFETCH(QString, query);
    QFETCH(int, index);
    WriteBytes(LangFile("Brazil.ini"), LangIni("Portuguese", "Português"));
    WriteBytes(LangFile("German.ini"), GermanIni);
    WriteBytes(LangFile("French.ini"), FrenchIni);
    // Written by hand because LangIni would not add the blanks around the native name.
    WriteBytes(LangFile("Spanish.ini"), "[INFO]\nLangName_InEnglish=Spanish\nLangName_Native=   Castellano   \n");
    WriteBytes(LangFile("Portugal.ini"), LangIni("Portuguese (Portugal)", "PORTUGUÊS"));
    PrepareLangIniList();
    QCOMPARE(ShortNames(LangIniList),
             QStringList({"Brazil.ini", "French.ini", "German.ini", "Portugal.ini", "Spanish.ini"}));
    // Indexes of the rows refer to this order: Brazil, German, French, Spanish.
    const QStringList rowOrder = {"Brazil.ini", "German.ini", "French.ini", "Spanish.ini"};
    const TLangIniListItem* item =
        byNative ? LangIniList.GetItemByNativeName(query) : LangIniList.GetItemByShortFileName(query);
    if (index < 0) {
        QCOMPARE(item, nullptr);
        // IndexOf on a null item also returns -1.
        QCOMPARE(LangIniList.IndexOf(item), -1);
        return;
    }
    QVERIFY(item);
    QCOMPARE(QFileInfo(item->FileName).fileName(), rowOrder[index]);
    // The item found must be the list's own entry, so its position equals where that file sits
    // among the sorted names.
    QCOMPARE(LangIniList.IndexOf(item), ShortNames(LangIniList).indexOf(rowOrder[index]));
}

void TestLangFiles::langFileForLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("file");
    // Files are chosen by language alone, since QLocale::language() drops region and script. So
    // every Chinese locale gives the simplified file, and both Portuguese locales give the
    // Brazilian one.
    QTest::newRow("German") << "de_DE"
                            << "German.ini";
    QTest::newRow("Swiss German") << "de_CH"
                                  << "German.ini";
    QTest::newRow("Chinese, China") << "zh_CN"
                                    << "Chinese_Simplified.ini";
    QTest::newRow("Chinese, Taiwan") << "zh_TW"
                                     << "Chinese_Simplified.ini";
    QTest::newRow("Chinese, Hong Kong") << "zh_HK"
                                        << "Chinese_Simplified.ini";
    QTest::newRow("Chinese, traditional script") << "zh_Hant_TW"
                                                 << "Chinese_Simplified.ini";
    QTest::newRow("Portuguese, Brazil") << "pt_BR"
                                        << "Portuguese_BR.ini";
    QTest::newRow("Portuguese, Portugal") << "pt_PT"
                                          << "Portuguese_BR.ini";
    // Bokmål and Nynorsk both map to the single Norwegian file.
    QTest::newRow("Norwegian Bokmal") << "nb_NO"
                                      << "Norwegian.ini";
    QTest::newRow("Norwegian Nynorsk") << "nn_NO"
                                       << "Norwegian.ini";
    // Serbian shares the Croatian file instead of having one of its own.
    QTest::newRow("Serbian groups with Croatian") << "sr_RS"
                                                  << "Croatian.ini";
    QTest::newRow("Croatian") << "hr_HR"
                              << "Croatian.ini";
    QTest::newRow("Vietnamese") << "vi_VN"
                                << "Vietnamese.ini";
    QTest::newRow("English") << "en_GB"
                             << "English.ini";
    // A language with no translation and the C locale both fall back to English.ini.
    QTest::newRow("not translated") << "ga_IE"
                                    << "English.ini";
    QTest::newRow("C locale") << "C"
                              << "English.ini";
}

void TestLangFiles::langFileForLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, file);
    QCOMPARE(LangFileForLocale(QLocale(locale).language()), file);
}

void TestLangFiles::initLang_data()
{
    QTest::addColumn<bool>("firstRun");
    QTest::addColumn<QByteArray>("settings"); // null: no settings file
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("languageIni");
    QTest::addColumn<QString>("auto_");

    const QStringList both = {"German.ini", "French.ini"};
    // auto_ is the expected Main.Auto text after InitLang: "Auto" is English, "Automatisch" is
    // German and "Automatique" is French.
    QTest::newRow("first start, German locale, file present") << true << QByteArray() << both << "de_AT"
                                                              << "German.ini"
                                                              << "Automatisch";
    // On a first start the locale's file is chosen only if it exists. Otherwise LanguageIni stays
    // empty and the texts stay English.
    QTest::newRow("first start, German locale, no file") << true << QByteArray() << QStringList{"French.ini"} << "de_DE"
                                                         << ""
                                                         << "Auto";
    // The English locale maps to English.ini, which is not written here, so nothing is chosen and
    // the texts remain English.
    QTest::newRow("first start, English locale, no English file") << true << QByteArray() << both << "en_US"
                                                                  << ""
                                                                  << "Auto";
    // "German.ini=noinfo" writes a German.ini without [INFO]. The file is not in the list, yet the
    // first start still loads it by name, giving "Ohne".
    QTest::newRow("first start, unlisted file still loads")
        << true << QByteArray() << QStringList{"German.ini=noinfo"} << "de_DE"
        << "German.ini"
        << "Ohne";
    QTest::newRow("settings name the language")
        << false << QByteArray("[MAIN]\nLanguageIni=French.ini\n") << both << "de_DE"
        << "French.ini"
        << "Automatique";
    // An empty LanguageIni value and a missing key both mean English, whatever the locale.
    QTest::newRow("settings say English") << false << QByteArray("[MAIN]\nLanguageIni=\n") << both << "de_DE"
                                          << ""
                                          << "Auto";
    QTest::newRow("settings without the key") << false << QByteArray("[MAIN]\n") << both << "de_DE"
                                              << ""
                                              << "Auto";
    // A named file that does not exist is still kept in LanguageIni, while the texts remain
    // English.
    QTest::newRow("settings name a missing file")
        << false << QByteArray("[MAIN]\nLanguageIni=Dutch.ini\n") << both << "de_DE"
        << "Dutch.ini"
        << "Auto";
}

void TestLangFiles::initLang()
{
    QFETCH(bool, firstRun);
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, files);
    QFETCH(QString, locale);
    QFETCH(QString, languageIni);
    QFETCH(QString, auto_);
    // Each entry writes one file; any name other than German.ini gets the French content.
    for (const QString& f : files) {
        if (f == "German.ini=noinfo")
            WriteBytes(LangFile("German.ini"), "[MAIN]\nAuto=Ohne\n");
        else
            WriteBytes(LangFile(f), f == "German.ini" ? GermanIni : FrenchIni);
    }
    if (!settings.isNull())
        WriteBytes(AppParams.IniName, settings);
    FirstRun = firstRun;
    // The stale value shows that a later start overwrites LanguageIni from the settings file, even
    // with an empty value.
    AppParams.LanguageIni = "stale.ini";
    if (firstRun)
        AppParams.LanguageIni.clear(); // the first-start path only sets it when the file exists

    InitLang(QLocale(locale).language());
    QCOMPARE(AppParams.LanguageIni, languageIni);
    QCOMPARE(AppStrings.Main.Auto, auto_);
    // Only files with an [INFO] name are listed, so the noinfo German file is subtracted from the
    // expected count.
    QCOMPARE(LangIniList.Count(), int(files.size()) - int(files.contains("German.ini=noinfo")));
}

void TestLangFiles::switchNotifiesEveryWindowInOrder()
{
    WriteBytes(LangFile("German.ini"), GermanIni);
    PrepareLangIniList();
    QStringList calls;
    QObject window;
    // Subscribed in creation order; told in the switching order.
    const std::pair<TLangWindow, const char*> windows[] = {{TLangWindow::Main, "main"},
                                                           {TLangWindow::About, "about"},
                                                           {TLangWindow::Progress, "progress"},
                                                           {TLangWindow::Options, "options"},
                                                           {TLangWindow::FileInfo, "fileinfo"},
                                                           {TLangWindow::Errors, "errors"},
                                                           {TLangWindow::CmdLine, "cmdline"},
                                                           {TLangWindow::ToolsInfo, "toolsinfo"},
                                                           {TLangWindow::CheckUpdate, "checkupdate"}};
    // All nine subscriptions share one QObject owner. Each lambda copies its name into a QString,
    // so the name outlives the loop.
    for (const auto& [kind, name] : windows)
        SubscribeLangChange(kind, &window, [&calls, name = QString(name)] {
            // Every window sees the new texts already.
            calls << name + ":" + AppStrings.Main.Auto;
        });

    // The native name matches after trimming and ignoring case, and LanguageName becomes the
    // file's English name.
    QVERIFY(SwitchLanguage(" deutsch"));
    QCOMPARE(AppParams.LanguageIni, QString("German.ini"));
    QCOMPARE(AppStrings.LanguageName, QString("German"));
    // The expected order is the switching order, not the subscription order above: Options first,
    // then Main, Progress, About and the rest.
    QCOMPARE(calls, QStringList({"options:Automatisch", "main:Automatisch", "progress:Automatisch", "about:Automatisch",
                                 "errors:Automatisch", "fileinfo:Automatisch", "cmdline:Automatisch",
                                 "toolsinfo:Automatisch", "checkupdate:Automatisch"}));
}

void TestLangFiles::switchFallsBackToEnglish()
{
    WriteBytes(LangFile("German.ini"), GermanIni);
    WriteBytes(LangFile("French.ini"), FrenchIni);
    // Two files with one native name: the first in the list wins.
    WriteBytes(LangFile("French_2.ini"), LangIni("French 2", "Français", "[MAIN]\nAuto=Deux\n"));
    PrepareLangIniList();
    QVERIFY(SwitchLanguage("Deutsch"));
    QCOMPARE(AppStrings.Main.Custom, QString("Benutzerdefiniert"));
    // Custom was German after the first switch, and French.ini lacks it, so it must read "Custom"
    // again. The tables therefore go back to English before each file is read.
    QVERIFY(SwitchLanguage("FRANÇAIS"));
    QCOMPARE(AppParams.LanguageIni, QString("French.ini"));
    QCOMPARE(AppStrings.Main.Auto, QString("Automatique"));
    QCOMPARE(AppStrings.Main.Custom, QString("Custom"));
}

void TestLangFiles::switchWithoutMatchChangesNothing()
{
    WriteBytes(LangFile("German.ini"), GermanIni);
    PrepareLangIniList();
    QVERIFY(SwitchLanguage("Deutsch"));
    int calls = 0;
    // Subscribed after the first switch, so the count covers only the switch that finds no match.
    SubscribeLangChange(TLangWindow::Main, nullptr, [&calls] { ++calls; });
    // The selector's designed entry when there is no language folder.
    QVERIFY(!SwitchLanguage("English"));
    // A name with no list entry returns false, notifies no window, and keeps both the chosen file
    // and the loaded texts.
    QCOMPARE(calls, 0);
    QCOMPARE(AppParams.LanguageIni, QString("German.ini"));
    QCOMPARE(AppStrings.Main.Auto, QString("Automatisch"));
}

void TestLangFiles::switchToDeletedFileShowsEnglish()
{
    WriteBytes(LangFile("German.ini"), GermanIni);
    WriteBytes(LangFile("French.ini"), FrenchIni);
    PrepareLangIniList();
    QVERIFY(SwitchLanguage("Français"));
    // The list still names German.ini after the file is deleted, so the switch below still finds
    // its entry.
    QVERIFY(QFile::remove(LangFile("German.ini")));
    int calls = 0;
    SubscribeLangChange(TLangWindow::Options, nullptr, [&calls] { ++calls; });
    // The switch still returns true and notifies once. The chosen file is recorded, while the
    // texts and the language name are English.
    QVERIFY(SwitchLanguage("Deutsch"));
    QCOMPARE(calls, 1);
    QCOMPARE(AppParams.LanguageIni, QString("German.ini"));
    QCOMPARE(AppStrings.Main.Auto, QString("Auto"));
    QCOMPARE(AppStrings.LanguageName, QString("English"));
}

void TestLangFiles::switchToUnreadableFileStillTellsWindows()
{
    // Running as root would read the file despite the cleared permissions, so no exception would
    // come.
    if (geteuid() == 0)
        QSKIP("root reads any file");
    WriteBytes(LangFile("German.ini"), GermanIni);
    WriteBytes(LangFile("French.ini"), FrenchIni);
    PrepareLangIniList();
    QVERIFY(SwitchLanguage("Français"));
    // Clearing every permission makes the listed file unreadable.
    QVERIFY(QFile::setPermissions(LangFile("German.ini"), QFileDevice::Permissions()));
    QString seen;
    SubscribeLangChange(TLangWindow::Main, nullptr, [&seen] { seen = AppStrings.Main.Auto; });
    // SwitchLanguage lets std::system_error escape, yet the subscribed window was still called, as
    // the check of seen shows.
    QVERIFY_THROWS_EXCEPTION(std::system_error, SwitchLanguage("Deutsch"));
    // The windows show what the tables hold: English, not the stale French.
    QCOMPARE(seen, QString("Auto"));
    QCOMPARE(AppStrings.Main.Auto, QString("Auto"));
}

void TestLangFiles::subscriptions()
{
    QStringList calls;
    auto window = std::make_unique<QObject>();
    // Owned by window, so deleting window later ends this subscription.
    SubscribeLangChange(TLangWindow::Errors, window.get(), [&calls] { calls << "errors"; });
    SubscribeLangChange(TLangWindow::About, nullptr, [&calls] { calls << "about-old"; });
    // A second subscription for the same window kind replaces the first, so "about-old" is never
    // called.
    SubscribeLangChange(TLangWindow::About, nullptr, [&calls] { calls << "about"; });
    // A SetLang that re-subscribes while it runs.
    SubscribeLangChange(TLangWindow::Main, nullptr, [&calls] {
        calls << "main";
        // Replaces the running Main subscription. The new callback is not called in this same
        // pass, only on the next notification.
        SubscribeLangChange(TLangWindow::Main, nullptr, [&calls] { calls << "main-new"; });
    });
    NotifyLangChanged();
    // Callbacks run in the switching order, Main before About before Errors, not in the order they
    // were subscribed.
    QCOMPARE(calls, QStringList({"main", "about", "errors"}));

    calls.clear();
    // Deleting the owner drops the Errors subscription and About is removed by hand, so only the
    // replacement Main callback remains.
    window.reset();
    UnsubscribeLangChange(TLangWindow::About);
    NotifyLangChanged();
    QCOMPARE(calls, QStringList({"main-new"}));
}

// Every shipped translation: listed, complete, and with the same placeholders and escapes as English.
void TestLangFiles::shippedLanguageFiles()
{
    // InitAppParams points LangDir at the shipped language folder instead of a temporary one.
    InitAppParams(AppParams);
    const QDir dir(AppParams.LangDir);
    QVERIFY2(dir.exists(), qPrintable(AppParams.LangDir));
    PrepareLangIniList();

    // Matches the %s placeholder and the two-character escapes \n and \t as they are written in
    // the INI text.
    static const QRegularExpression marks(QStringLiteral(R"(%s|\\n|\\t)"));
    // The marks are sorted, so their order within a text does not matter but their count does:
    // "%s\n%s" gives {%s %s \n}.
    const auto markList = [](const QString& text) {
        QStringList out;
        for (auto it = marks.globalMatch(text); it.hasNext();)
            out << it.next().captured();
        out.sort();
        return out;
    };

    QStringList problems;
    // Every .ini file in the folder is checked, listed or not, so an unlisted file is reported
    // instead of skipped.
    const QStringList files = dir.entryList({"*.ini"}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : files) {
        const QString path = dir.filePath(name);
        if (!LangIniList.GetItemByShortFileName(name))
            problems << name + ": not listed (no LangName_InEnglish in [INFO]?)";
        const IniFile ini(path);
        if (!ini.loaded()) {
            problems << name + ": cannot be read";
            continue;
        }
        if (ini.ReadString("INFO", "LangName_Native").isEmpty())
            problems << name + ": no LangName_Native in [INFO]";
        // LangTexts() gives the English default of each text, and entries without a key are
        // skipped.
        for (const TLangTextInfo& t : LangTexts()) {
            if (t.Key.isEmpty())
                continue;
            const QString where = QString("%1: [%2] %3").arg(name, t.Section, t.Key);
            if (!ini.ValueExists(t.Section, t.Key)) {
                problems << where + ": missing";
                continue;
            }
            const QStringList want = markList(t.English);
            const QStringList got = markList(ini.ReadString(t.Section, t.Key));
            if (got != want)
                problems << where + QString(": has {%1}, English has {%2}").arg(got.join(' '), want.join(' '));
        }
        // Loading into a fresh TAppStrings checks that the whole file loads without throwing.
        TAppStrings s;
        try {
            s.LoadFromFile(path);
        } catch (const std::system_error& e) {
            problems << name + ": " + QString::fromLocal8Bit(e.what());
        }
    }
    // An empty folder passes, with only a note.
    if (files.isEmpty())
        qInfo("no shipped language files yet");
    QVERIFY2(problems.isEmpty(), qPrintable("\n" + problems.join('\n')));
}

QTEST_GUILESS_MAIN(TestLangFiles)
#include "test_langfiles.moc"
