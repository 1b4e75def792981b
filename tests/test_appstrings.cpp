// The string tables: built-in English texts, loading language files, expanding escapes and placeholders.

#include "core/textcodec.h"
#include "lang/appstrings.h"

#include "testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <system_error>
#include <unistd.h>

using namespace crvn;
using namespace crvn::test;

// Every test except globalHoldsEnglishFromTheStart builds its own TAppStrings, so loads made in
// one test cannot leak into another. All language files go into one temporary folder that lives as
// long as the test object.
class TestAppStrings : public QObject
{
    Q_OBJECT
private slots:
    // init runs before each test function. It only checks that the folder exists and does not
    // empty it, so a file name reused by a later test is simply overwritten.
    void init();

    void globalHoldsEnglishFromTheStart();
    void tableShape();
    void englishTexts_data();
    void englishTexts();
    void setENRestoresEveryText();

    // Each _data function supplies the rows for the test function of the same name, and that test
    // runs once per row.
    void loadFromFile_data();
    void loadFromFile();
    void infoOnlyKeepsEnglish();
    void loadsOverlayWithoutSetEN();
    void missingFileChangesNothing();
    void unreadableFileThrowsAndChangesNothing();
    void encodings_data();
    void encodings();

    void expandLangText_data();
    void expandLangText();

private:
    QString WriteLang(const QString& name, const QByteArray& utf8);

    QTemporaryDir m_dir;
};

void TestAppStrings::init()
{
    QVERIFY(m_dir.isValid());
}

QString TestAppStrings::WriteLang(const QString& name, const QByteArray& utf8)
{
    const QString path = m_dir.filePath(name);
    // WriteBytes ends the whole run through qFatal when writing fails, so the returned path always
    // holds the bytes.
    WriteBytes(path, utf8);
    return path;
}

// Nothing has run yet in this process: a window that reads a text before any language code must see English.
void TestAppStrings::globalHoldsEnglishFromTheStart()
{
    QCOMPARE(AppStrings.LanguageName, QString("English"));
    QCOMPARE(AppStrings.Main.actConvert, QString("Convert checked files"));
    // The expected text holds a literal backslash followed by n. Stored texts keep their escapes,
    // and only ExpandLangText turns them into line breaks.
    QCOMPARE(AppStrings.CheckUpdate.CannotCheck,
             QString("Unable to retrieve version information.\\nPlease try again in a few minutes."));
}

void TestAppStrings::tableShape()
{
    // Rows per section: adding or removing a text in the table must change these counts as well,
    // so, for example, a 177th MAIN row fails this compare.
    const std::map<QString, int> expected = {{"MAIN", 176},    {"Errors", 5}, {"FileInfo", 58}, {"Options", 21},
                                             {"Progress", 15}, {"About", 2},  {"ToolsInfo", 2}, {"CheckUpdate", 12}};
    std::map<QString, int> counts;
    QStringList order;
    QSet<QString> keys;
    // A fresh TAppStrings rather than the global one, so texts loaded elsewhere cannot change what
    // a row's field holds.
    const TAppStrings en;
    for (const TLangTextInfo& t : LangTexts()) {
        if (order.isEmpty() || order.last() != t.Section)
            order << t.Section;
        ++counts[t.Section];
        // Every table row reaches its own field and holds the field's English text.
        const QString* field = en.FindText(t.Section, t.Name);
        QVERIFY2(field, qPrintable(t.Section + "." + t.Name));
        QCOMPARE(*field, t.English);
        // Rows with an empty Key are not read under a name of their own and are left out of the
        // duplicate check. Section and key are upper-cased, so "MAIN/AUTO" and "main/Auto" count
        // as the same key.
        if (!t.Key.isEmpty()) {
            const QString k = t.Section.toUpper() + "/" + t.Key.toUpper();
            QVERIFY2(!keys.contains(k), qPrintable("duplicate key " + k));
            keys.insert(k);
        }
    }
    QCOMPARE(counts, expected);
    // Sections must form contiguous runs in this order, because a section split in two would add
    // its name to order twice.
    QCOMPARE(order,
             QStringList({"MAIN", "Errors", "FileInfo", "Options", "Progress", "About", "ToolsInfo", "CheckUpdate"}));
    QCOMPARE(LangTexts().front().Name, QString("Auto"));
    QCOMPARE(LangTexts().back().Name, QString("CannotCheck"));

    // The fields whose key is not their name.
    std::map<QString, QString> exceptions;
    for (const TLangTextInfo& t : LangTexts())
        if (t.Key != t.Name)
            exceptions[t.Section + "." + t.Name] = t.Key;
    // Only these four rows differ: two are read from a file under a longer key, and the two close
    // texts have no key at all.
    const std::map<QString, QString> wanted = {{"MAIN.chKeepDates", "chKeepFileDates"},
                                               {"MAIN.KeepDates", "KeepFileDates"},
                                               {"ToolsInfo.actClose", ""},
                                               {"CheckUpdate.actClose", ""}};
    QCOMPARE(exceptions, wanted);
}

// The texts that are easy to get wrong: composed ones, escapes, quotes, empty.
void TestAppStrings::englishTexts_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("explore") << "MAIN"
                             << "actExploreDirectory"
                             << "Open directory \"%s\"";
    QTest::newRow("cant create") << "MAIN"
                                 << "CantCreateDirectory"
                                 << "Couldn't create directory \"%s\" !";
    QTest::newRow("no ffmpeg") << "MAIN"
                               << "FFmpegNotExists"
                               << "Could not find FFmpeg encoder!\\n\\nRemember to extract ALL files from the original "
                                  "ZIP archive (%s). Especially tools directory and all EXE and DLL files.\\n\\nYou "
                                  "can download the latest version of %s from corvana.example.";
    QTest::newRow("bitrate message") << "MAIN"
                                     << "VideoBitrateMustBeInteger"
                                     << "Video bitrate: %s\\nBitrate must be an integer value!";
    QTest::newRow("stay on top is empty") << "MAIN"
                                          << "btnStayOnTop"
                                          << "";
    QTest::newRow("keep dates") << "MAIN"
                                << "chKeepDates"
                                << "Keep the dates of the original files";
    QTest::newRow("keep dates hint") << "MAIN"
                                     << "KeepDates"
                                     << "Keeps the creation, last write and the last access time of the original files";
    QTest::newRow("apostrophe") << "Progress"
                                << "chHideEncoderOutput"
                                << "Don't show encoder output";
    QTest::newRow("report") << "FileInfo"
                            << "Report_Info"
                            << "%s - Video file information report";
    QTest::newRow("tools close") << "ToolsInfo"
                                 << "actClose"
                                 << "Close";
    QTest::newRow("update close") << "CheckUpdate"
                                  << "actClose"
                                  << "Close";
    QTest::newRow("status word") << "MAIN"
                                 << "OK_Overwritten"
                                 << "OK - Overwritten";
}

void TestAppStrings::englishTexts()
{
    QFETCH(QString, section);
    QFETCH(QString, name);
    QFETCH(QString, text);
    const TAppStrings s;
    const QString* field = s.FindText(section, name);
    QVERIFY(field);
    QCOMPARE(*field, text);
}

void TestAppStrings::setENRestoresEveryText()
{
    // The file gives every keyed text the value "x" plus its field name, for example Auto=xAuto,
    // so a field that is missed or swapped with another shows up in the compare.
    QByteArray ini = "[INFO]\nLangName_InEnglish=Test\n";
    QString section;
    for (const TLangTextInfo& t : LangTexts()) {
        if (t.Key.isEmpty())
            continue;
        if (t.Section != section) {
            section = t.Section;
            ini += "[" + section.toUtf8() + "]\n";
        }
        ini += t.Key.toUtf8() + "=x" + t.Name.toUtf8() + "\n";
    }
    TAppStrings s;
    s.LoadFromFile(WriteLang("all.ini", ini));
    QCOMPARE(s.LanguageName, QString("Test"));
    for (const TLangTextInfo& t : LangTexts()) {
        // Keyless rows take the value of Errors actClose, which this file sets to "xactClose".
        const QString want = t.Key.isEmpty() ? QString("xactClose") : "x" + t.Name;
        QCOMPARE(*s.FindText(t.Section, t.Name), want);
    }
    // SetEN must bring back every English text and the language name, undoing the full overlay.
    s.SetEN();
    QCOMPARE(s.LanguageName, QString("English"));
    for (const TLangTextInfo& t : LangTexts())
        QCOMPARE(*s.FindText(t.Section, t.Name), t.English);
}

void TestAppStrings::loadFromFile_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    // Each row loads one small file into a fresh TAppStrings and reads one field back. Where a
    // line must be ignored, the expected text is the field's English one, which for Auto is the
    // word "Auto" itself.
    QTest::newRow("plain") << QByteArray("[MAIN]\nAuto=Automatisch\n") << "MAIN"
                           << "Auto"
                           << "Automatisch";
    // Section and key names in the file match case-insensitively.
    QTest::newRow("lower-case section") << QByteArray("[main]\nAuto=a\n") << "MAIN"
                                        << "Auto"
                                        << "a";
    QTest::newRow("mixed-case section and key") << QByteArray("[Main]\nAUTO=a\n[errors]\nCAPTION=Fehler\n") << "Errors"
                                                << "Caption"
                                                << "Fehler";
    // Blanks around the section name, the key and the value are trimmed, including a trailing tab,
    // while blanks inside the value stay.
    QTest::newRow("blanks around key, equals and value") << QByteArray("  [ MAIN ]  \n  Auto   =   a b  \t\n") << "MAIN"
                                                         << "Auto"
                                                         << "a b";
    // Only the first equals sign splits the key from the value.
    QTest::newRow("value with equals sign") << QByteArray("[MAIN]\nAuto=a=b = c\n") << "MAIN"
                                            << "Auto"
                                            << "a=b = c";
    // An empty value replaces the English text instead of being skipped.
    QTest::newRow("empty value empties the text") << QByteArray("[MAIN]\nAuto=\n") << "MAIN"
                                                  << "Auto"
                                                  << "";
    QTest::newRow("quotes stay") << QByteArray("[MAIN]\nAuto=\"a\"\n") << "MAIN"
                                 << "Auto"
                                 << "\"a\"";
    // The stored text keeps the two characters backslash and n, and expansion happens later in
    // ExpandLangText.
    QTest::newRow("escapes stay stored") << QByteArray("[MAIN]\nFPSMustBeFloat=FPS: %s\\nbad\n") << "MAIN"
                                         << "FPSMustBeFloat"
                                         << "FPS: %s\\nbad";
    // A line that starts with a semicolon is a comment.
    QTest::newRow("comment line") << QByteArray("[MAIN]\n;Auto=x\n") << "MAIN"
                                  << "Auto"
                                  << "Auto";
    // Keys that come before any section header are ignored.
    QTest::newRow("before first section") << QByteArray("Auto=x\n[MAIN]\n") << "MAIN"
                                          << "Auto"
                                          << "Auto";
    QTest::newRow("line without equals") << QByteArray("[MAIN]\nAuto\n") << "MAIN"
                                         << "Auto"
                                         << "Auto";
    // A key counts only inside its own section.
    QTest::newRow("key of another section") << QByteArray("[Errors]\nAuto=x\n") << "MAIN"
                                            << "Auto"
                                            << "Auto";
    // When a key appears twice, the first value wins.
    QTest::newRow("first of two equal keys") << QByteArray("[MAIN]\nAuto=a\nAuto=b\n") << "MAIN"
                                             << "Auto"
                                             << "a";
    // A lone CR also ends a line, so ColNo, which follows Auto=a after only a CR, is still read.
    QTest::newRow("CR LF and CR lines") << QByteArray("[MAIN]\r\nAuto=a\rColNo=n\r\n") << "MAIN"
                                        << "colNo"
                                        << "n";

    // chKeepDates is read from the file only under the key chKeepFileDates, so a line named
    // chKeepDates is ignored.
    QTest::newRow("chKeepDates key ignored") << QByteArray("[MAIN]\nchKeepDates=wrong\n") << "MAIN"
                                             << "chKeepDates"
                                             << "Keep the dates of the original files";
    QTest::newRow("chKeepFileDates read") << QByteArray("[MAIN]\nchKeepDates=wrong\nchKeepFileDates=right\n") << "MAIN"
                                          << "chKeepDates"
                                          << "right";
    QTest::newRow("KeepFileDates read") << QByteArray("[MAIN]\nKeepDates=wrong\nKeepFileDates=right\n") << "MAIN"
                                        << "KeepDates"
                                        << "right";

    // The ToolsInfo and CheckUpdate close texts take the value of actClose in Errors, and their
    // own actClose lines are ignored.
    QTest::newRow("tools close follows errors")
        << QByteArray("[ToolsInfo]\nactClose=wrong\n[Errors]\nactClose=Schliessen\n") << "ToolsInfo"
        << "actClose"
        << "Schliessen";
    QTest::newRow("update close follows errors")
        << QByteArray("[CheckUpdate]\nactClose=wrong\n[Errors]\nactClose=Schliessen\n") << "CheckUpdate"
        << "actClose"
        << "Schliessen";
    QTest::newRow("own close key alone is ignored") << QByteArray("[ToolsInfo]\nactClose=wrong\n") << "ToolsInfo"
                                                    << "actClose"
                                                    << "Close";
    // Following Errors also passes on an empty value, which replaces "Close" with nothing.
    QTest::newRow("close follows an empty errors close") << QByteArray("[Errors]\nactClose=\n") << "CheckUpdate"
                                                         << "actClose"
                                                         << "";
}

void TestAppStrings::loadFromFile()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, section);
    QFETCH(QString, name);
    QFETCH(QString, text);
    TAppStrings s;
    s.LoadFromFile(WriteLang("case.ini", ini));
    QCOMPARE(*s.FindText(section, name), text);
    // A file without INFO still loads, but names no language.
    QCOMPARE(s.LanguageName, QString());
}

void TestAppStrings::infoOnlyKeepsEnglish()
{
    TAppStrings s;
    // Blanks around the equals sign are trimmed in INFO too, which gives "German".
    s.LoadFromFile(WriteLang("info.ini", "[INFO]\nLangName_InEnglish = German\nLangName_Native=Deutsch\n"));
    QCOMPARE(s.LanguageName, QString("German"));
    // A file with only INFO changes the language name but leaves every text in English.
    for (const TLangTextInfo& t : LangTexts())
        QCOMPARE(*s.FindText(t.Section, t.Name), t.English);
}

void TestAppStrings::loadsOverlayWithoutSetEN()
{
    const QString a = WriteLang("a.ini", "[INFO]\nLangName_InEnglish=A\n[MAIN]\nAuto=A-auto\nCustom=A-custom\n"
                                         "[Errors]\nactClose=A-close\n");
    const QString b = WriteLang("b.ini", "[INFO]\nLangName_InEnglish=B\n[MAIN]\nAuto=B-auto\n");
    TAppStrings s;
    // LoadFromFile overwrites only what the file holds: B's Auto replaces A's, while A's Custom
    // and close texts stay.
    s.LoadFromFile(a);
    s.LoadFromFile(b);
    QCOMPARE(s.LanguageName, QString("B"));
    QCOMPARE(s.Main.Auto, QString("B-auto"));
    QCOMPARE(s.Main.Custom, QString("A-custom"));
    QCOMPARE(s.Errors.actClose, QString("A-close"));
    // The ToolsInfo close text was copied from A's Errors section and survives B, which has no
    // Errors section.
    QCOMPARE(s.ToolsInfo.actClose, QString("A-close"));

    // A switch runs SetEN first: what B lacks is English, not A.
    s.SetEN();
    // Loaded after SetEN, B leaves Custom and the close texts at their English values.
    s.LoadFromFile(b);
    QCOMPARE(s.Main.Custom, QString("Custom"));
    QCOMPARE(s.ToolsInfo.actClose, QString("Close"));
}

void TestAppStrings::missingFileChangesNothing()
{
    TAppStrings s;
    s.LoadFromFile(WriteLang("a.ini", "[INFO]\nLangName_InEnglish=A\n[MAIN]\nAuto=A-auto\n"));
    // An empty language setting gives the folder followed by a separator.
    for (const QString& path : {m_dir.filePath("missing.ini"), m_dir.path() + "/", QString()}) {
        // A missing file, a folder path and an empty path each return without an exception and
        // leave the earlier load in place.
        s.LoadFromFile(path);
        QCOMPARE(s.LanguageName, QString("A"));
        QCOMPARE(s.Main.Auto, QString("A-auto"));
    }
}

void TestAppStrings::unreadableFileThrowsAndChangesNothing()
{
    // Permission bits do not stop root, so the file cannot be made unreadable and the test is
    // skipped.
    if (geteuid() == 0)
        QSKIP("root reads any file");
    const QString path = WriteLang("locked.ini", "[INFO]\nLangName_InEnglish=L\n[MAIN]\nAuto=L\n");
    // Clearing every permission bit makes the file unreadable for its owner.
    QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
    TAppStrings s;
    // Unlike a missing file, a file that exists but cannot be read throws std::system_error and
    // leaves the English texts untouched.
    QVERIFY_THROWS_EXCEPTION(std::system_error, s.LoadFromFile(path));
    QCOMPARE(s.LanguageName, QString("English"));
    QCOMPARE(s.Main.Auto, QString("Auto"));
}

void TestAppStrings::encodings_data()
{
    QTest::addColumn<int>("encoding");
    // Each row writes the same text in one encoding, and all four must decode to the same strings.
    QTest::newRow("UTF-8 with BOM") << int(TextEncoding::Utf8Bom);
    QTest::newRow("UTF-16 LE with BOM") << int(TextEncoding::Utf16LE);
    QTest::newRow("UTF-16 BE with BOM") << int(TextEncoding::Utf16BE);
    QTest::newRow("UTF-8 without BOM") << int(TextEncoding::Utf8);
}

void TestAppStrings::encodings()
{
    QFETCH(int, encoding);
    // CRLF line ends, characters outside Latin-1 and a literal escape must all survive every
    // encoding.
    const QString text = QString::fromUtf8("[INFO]\r\nLangName_InEnglish=Chinese\r\nLangName_Native=简体中文\r\n"
                                           "[MAIN]\r\nAuto=自动\r\nactConvert=Übernehmen – %s\\n\r\n");
    TAppStrings s;
    s.LoadFromFile(WriteLang("enc.ini", EncodeText(text, TextEncoding(encoding))));
    QCOMPARE(s.LanguageName, QString("Chinese"));
    QCOMPARE(s.Main.Auto, QString::fromUtf8("自动"));
    QCOMPARE(s.Main.actConvert, QString::fromUtf8("Übernehmen – %s\\n"));
}

void TestAppStrings::expandLangText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("arg1");
    QTest::addColumn<QString>("arg2");
    QTest::addColumn<QString>("expanded");

    // Each \n escape becomes CR LF, and the first %s takes arg1.
    QTest::newRow("message on two lines") << "Video bitrate: %s\\nBitrate must be an integer value!"
                                          << "15x0"
                                          << ""
                                          << "Video bitrate: 15x0\r\nBitrate must be an integer value!";
    // The result shows that arg1 is inserted and its own %s is filled next, by arg2, while the
    // text's second %s stays as written.
    QTest::newRow("arg1 holding a placeholder takes arg2") << "%s and %s"
                                                           << "<%s>"
                                                           << "B"
                                                           << "<B> and %s";
    QTest::newRow("two placeholders in order") << "%s from %s."
                                               << "a.zip"
                                               << "site"
                                               << "a.zip from site.";
    // An empty argument still uses up its placeholder, leaving nothing in its place.
    QTest::newRow("placeholder without argument vanishes") << "No updates.\\nYou have %s."
                                                           << ""
                                                           << ""
                                                           << "No updates.\r\nYou have .";
    QTest::newRow("tab") << "a\\tb"
                         << ""
                         << ""
                         << "a\tb";
    // Escape letters are case-sensitive: \N and \T are not expanded.
    QTest::newRow("escapes are case-sensitive") << "a\\Nb\\Tc"
                                                << ""
                                                << ""
                                                << "a\\Nb\\Tc";
    // A backslash before r, a doubled backslash and a trailing backslash all stay as written.
    QTest::newRow("other escapes stay") << "a\\rb\\\\c\\"
                                        << ""
                                        << ""
                                        << "a\\rb\\\\c\\";
    QTest::newRow("every line break") << "\\n\\n"
                                      << ""
                                      << ""
                                      << "\r\n\r\n";
    // Escapes are expanded only in the text, not in the arguments, so C:\new keeps its backslash
    // and n.
    QTest::newRow("escape in an argument stays") << "%s"
                                                 << "C:\\new"
                                                 << ""
                                                 << "C:\\new";
    // Only a lower-case %s is a placeholder, so %S, %d and a final % stay and "x" goes unused.
    QTest::newRow("percent not a placeholder") << "100%S %d %"
                                               << "x"
                                               << ""
                                               << "100%S %d %";
}

void TestAppStrings::expandLangText()
{
    QFETCH(QString, text);
    QFETCH(QString, arg1);
    QFETCH(QString, arg2);
    QFETCH(QString, expanded);
    QCOMPARE(ExpandLangText(text, arg1, arg2), expanded);
}

// Runs with a core application object and no GUI, since only strings and files are tested.
QTEST_GUILESS_MAIN(TestAppStrings)
#include "test_appstrings.moc"
