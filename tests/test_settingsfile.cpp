// The settings file: first-run probe, reading with its defaults and corrections, writing, failures.

#include "core/inifile.h"
#include "core/notifier.h"
#include "lang/appstrings.h"
#include "settings/settingsfile.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <map>

using namespace crvn;
using namespace crvn::test;

namespace {

/// A state that differs from every fixed default, so a row shows whether a missing key kept the current
/// value or took the fixed one.
struct Fixture
{
    TAppParams App;
    // Starts at 2 so the rows can tell the cases apart: a missing DefaultVideoCodec key in an
    // existing file yields 0, the fixed default, while a missing file leaves this 2 untouched.
    int DefaultCodec = 2;
    TMainSettings Main;
    EncoderSettings Encoder;
    TProgressSettings Progress;
    // Records each LanguageIni handed to ApplyLanguage, in call order. An empty list proves the
    // loader never asked for a language to be applied.
    QStringList LanguagesApplied;

    // Paths are rooted in the test's temporary folder. Each other value is picked to differ from
    // the loader's fixed default: for example, a missing FileAnalysis key gives 2, not this
    // faQuick, and a missing EscExit key gives 0, not this true.
    explicit Fixture(const QString& dir)
    {
        App.IniName = dir + QStringLiteral("/corvana.ini");
        App.ToolsDir = dir + QStringLiteral("/tools");
        App.FileAnalysis = faQuick;
        App.OpenFileAfterIconClick = true;
        App.DragAcceptDirectories = true;
        App.ScrollProgressToBottom = true;
        App.LanguageIni = QStringLiteral("English.ini");
        Encoder.pcVideoFormat = tsMpg;
        // GridLines false falls back to 1 when its key is missing, while RowIndicator false
        // survives a missing key. The same fixture therefore shows both kinds of defaulting.
        Main.Grid.GridLines = false;
        Main.Grid.RowIndicator = false;
        Main.Grid.RowHeight = 30;
        Main.ConversionSettingsExpanded = false;
        Main.EscExit = true;
        Main.OpenDialogDir = QStringLiteral("/current/dir");
    }

    // The binding holds raw pointers into this fixture, and the lambda captures this, so the
    // fixture must outlive every binding it hands out and must not be moved. Passing false leaves
    // Progress null, and saveWritesKeysInOrder shows the save then writes no PROGRESS section.
    TSettingsBinding Binding(bool withProgress = true)
    {
        TSettingsBinding b;
        b.App = &App;
        b.DefaultVideoCodec = &DefaultCodec;
        b.Main = &Main;
        b.Encoder = &Encoder;
        b.Progress = withProgress ? &Progress : nullptr;
        // The window placement rows in loadMain_data depend on this 1920 x 1080 size, for example
        // Top 1080 kept but 1081 reset.
        b.Screen = QSize(1920, 1080);
        // Only records the name instead of loading strings. languageReload replaces it with the
        // real ApplyLanguageFromSettings.
        b.ApplyLanguage = [this](const TAppParams& ap) { LanguagesApplied << ap.LanguageIni; };
        return b;
    }
};

// Linear search of GridColumns by name. qFatal aborts the whole run on an unknown name, so a
// misspelt column in a data row cannot pass silently.
int ColumnByName(const QString& name)
{
    for (int c = 0; c < GridColumnCount; ++c) {
        if (name == QLatin1String(GridColumns[c].Name))
            return c;
    }
    qFatal("no column %s", qPrintable(name));
}

/// One field of the fixture as text; "pos:colNo", "width:colNo" and "vis:colNo" name column fields.
QString Probe(const Fixture& f, const QString& field)
{
    const TMainSettings& m = f.Main;
    // Column fields are "kind:name". The text before the colon picks the member and the rest names
    // the column, so "width:colSize" reads Columns[colSize].Width.
    if (field.contains(QLatin1Char(':'))) {
        const QString kind = field.section(QLatin1Char(':'), 0, 0);
        const TGridColumnLayout& col = m.Grid.Columns[ColumnByName(field.section(QLatin1Char(':'), 1))];
        if (kind == QLatin1String("pos"))
            return QString::number(col.Position);
        if (kind == QLatin1String("width"))
            return QString::number(col.Width);
        // Any kind other than pos or width falls through to Visible, which is how the "vis:" rows
        // are read.
        return QString::number(col.Visible);
    }
    // Built on every call; each lambda reads the fixture by reference at the moment it runs, after
    // loading. Composite probes join several values so one row checks them together, for example
    // "German.ini|German.ini" is the current name, then the names applied.
    const std::map<QString, std::function<QString()>> probes = {
        {"LanguageIni", [&] { return f.App.LanguageIni + QLatin1Char('|') + f.LanguagesApplied.join(','); }},
        {"Maximized", [&] { return QString::number(m.Window.Maximized); }},
        {"Left", [&] { return QString::number(m.Window.Left); }},
        {"Top", [&] { return QString::number(m.Window.Top); }},
        {"Width", [&] { return QString::number(m.Window.Width); }},
        {"Height", [&] { return QString::number(m.Window.Height); }},
        {"cbOutputExists", [&] { return QString::number(f.Encoder.cbOutputExists); }},
        {"cbAfterConversion", [&] { return QString::number(f.Encoder.cbAfterConversion); }},
        {"OutIn", [&] { return QString::number(f.Encoder.rbOutDirIsInDir); }},
        {"GridLines", [&] { return QString::number(m.Grid.GridLines); }},
        {"RowIndicator", [&] { return QString::number(m.Grid.RowIndicator); }},
        {"RowHeight", [&] { return QString::number(m.Grid.RowHeight); }},
        {"Font",
         [&] {
             // HeaderHeight is included because the loader derives it from the font size: in the
             // rows, sizes up to 13 give 22 and 14 or more give 34, with the size itself clamped,
             // 2 becoming 6 and 30 becoming 20.
             return QStringLiteral("%1/%2/%3").arg(m.Grid.Font.Name).arg(m.Grid.Font.Size).arg(m.Grid.HeaderHeight);
         }},
        {"FileAnalysis", [&] { return QString::number(int(f.App.FileAnalysis)); }},
        {"Expanded", [&] { return QString::number(m.ConversionSettingsExpanded); }},
        {"DefaultCodec", [&] { return QString::number(f.DefaultCodec); }},
        {"Mpg", [&] { return QString::number(f.Encoder.pcVideoFormat == tsMpg); }},
        {"LastDir", [&] { return m.OpenDialogDir + QLatin1Char('|') + QString::number(m.LastDirApplies); }},
        {"EscExit", [&] { return QString::number(m.EscExit); }},
        {"IconClick", [&] { return QString::number(f.App.OpenFileAfterIconClick); }},
    };
    const auto it = probes.find(field);
    // Unknown probe names abort the run rather than returning an empty string that a row could
    // accidentally match.
    if (it == probes.end())
        qFatal("no probe %s", qPrintable(field));
    return it->second();
}

void WriteIni(const QString& path, const QString& text)
{
    // Encodes as UTF-8 and writes through the support helper, overwriting any earlier file at that
    // path.
    WriteBytes(path, text.toUtf8());
}

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows for the slot of the same
// name without the suffix.
class TestSettingsFile : public QObject
{
    Q_OBJECT
private slots:
    void checkIniFile_data();
    void checkIniFile();
    void loadMain_data();
    void loadMain();
    void missingFileChangesNothing();
    void columnPositions_data();
    void columnPositions();
    void toolPaths();
    void languageReload();
    void saveWritesKeysInOrder();
    void maximisedSaveLeavesBounds();
    void roundTrip();
    void keysNotWrittenSurvive();
    void lineBreakInValueIsRefused();
    void failedSaveIsSilentAndKeepsFile();
    void progressSection();
};

// Only a MAIN section holding Left=0 counts as a known installation. A missing file, another Left
// value, a missing or non-numeric Left, or Left in another section all mean first run.
void TestSettingsFile::checkIniFile_data()
{
    QTest::addColumn<QString>("text"); // null: no file
    QTest::addColumn<bool>("firstRun");
    // A null string, unlike an empty one, means no file is written at all; the isNull check in
    // checkIniFile keys on this.
    QTest::newRow("no file") << QString() << true;
    QTest::newRow("Left 0") << "[MAIN]\nLeft=0\n" << false;
    QTest::newRow("Left 10") << "[MAIN]\nLeft=10\n" << true;
    QTest::newRow("no Left") << "[MAIN]\nTop=0\n" << true;
    QTest::newRow("Left not a number") << "[MAIN]\nLeft=abc\n" << true;
    QTest::newRow("Left in another section") << "[PROGRESS]\nLeft=0\n" << true;
}

void TestSettingsFile::checkIniFile()
{
    QFETCH(QString, text);
    QFETCH(bool, firstRun);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("corvana.ini"));
    if (!text.isNull())
        WriteIni(ini, text);
    // Preset to the opposite of the expected result, so the second comparison proves CheckIniFile
    // assigns the global FirstRun instead of merely returning a value.
    FirstRun = !firstRun;
    QCOMPARE(CheckIniFile(ini), firstRun);
    QCOMPARE(FirstRun, firstRun);
}

// Each row writes its lines under a [MAIN] header, loads them into a fresh Fixture and compares
// one probed field as text.
void TestSettingsFile::loadMain_data()
{
    QTest::addColumn<QString>("lines"); // section MAIN; "$TMP" is the test's folder
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");

    // Window placement on a 1920 x 1080 screen.
    QTest::newRow("Left 5000") << "Left=5000"
                               << "Left"
                               << "0";
    // On the 1920-wide screen, Left values of 1920 and -1000 are accepted, while 5000 and -3000
    // are replaced by 0.
    QTest::newRow("Left 1920 stays") << "Left=1920"
                                     << "Left"
                                     << "1920";
    QTest::newRow("Left -1000 stays") << "Left=-1000"
                                      << "Left"
                                      << "-1000";
    QTest::newRow("Left -3000") << "Left=-3000"
                                << "Left"
                                << "0";
    // Top is kept only from 0 up to the screen height of 1080 inclusive in these rows; -5 and 1081
    // both become 0.
    QTest::newRow("Top -5") << "Top=-5"
                            << "Top"
                            << "0";
    QTest::newRow("Top 1081") << "Top=1081"
                              << "Top"
                              << "0";
    QTest::newRow("Top 1080 stays") << "Top=1080"
                                    << "Top"
                                    << "1080";
    // Too-small sizes are raised to minimums of 650 wide and 400 high rather than being reset to a
    // default.
    QTest::newRow("Width below minimum") << "Width=100"
                                         << "Width"
                                         << "650";
    QTest::newRow("Height below minimum") << "Height=100"
                                          << "Height"
                                          << "400";
    QTest::newRow("Width as read") << "Width=1200"
                                   << "Width"
                                   << "1200";
    QTest::newRow("Maximized") << "Maximized=1"
                               << "Maximized"
                               << "1";

    // Output options; indexes outside the lists fall back to the first item.
    QTest::newRow("cbOutputExists 2") << "cbOutputExists=2"
                                      << "cbOutputExists"
                                      << "2";
    // Both indexes past the end of the list and negative indexes fall back to item 0.
    QTest::newRow("cbOutputExists 7") << "cbOutputExists=7"
                                      << "cbOutputExists"
                                      << "0";
    QTest::newRow("cbOutputExists -1") << "cbOutputExists=-1"
                                       << "cbOutputExists"
                                       << "0";
    QTest::newRow("cbAfterConversion 1") << "cbAfterConversion=1"
                                         << "cbAfterConversion"
                                         << "1";
    QTest::newRow("cbAfterConversion 3") << "cbAfterConversion=3"
                                         << "cbAfterConversion"
                                         << "0";
    QTest::newRow("OutIn 0") << "OutIn=0"
                             << "OutIn"
                             << "0";

    // Grid look.
    QTest::newRow("RowHeight 5") << "RowHeight=5"
                                 << "RowHeight"
                                 << "12";
    QTest::newRow("RowHeight 51") << "RowHeight=51"
                                  << "RowHeight"
                                  << "50";
    QTest::newRow("RowHeight not a number") << "RowHeight=tall"
                                            << "RowHeight"
                                            << "30";
    QTest::newRow("ListFontSize 30") << "ListFontSize=30"
                                     << "Font"
                                     << "Segoe UI/20/34";
    QTest::newRow("ListFontSize 13") << "ListFontSize=13"
                                     << "Font"
                                     << "Segoe UI/13/22";
    QTest::newRow("ListFontSize 14") << "ListFontSize=14"
                                     << "Font"
                                     << "Segoe UI/14/34";
    QTest::newRow("ListFontSize 2") << "ListFontSize=2"
                                    << "Font"
                                    << "Segoe UI/6/22";
    QTest::newRow("ListFontName") << "ListFontName=DejaVu Sans\nListFontSize=9"
                                  << "Font"
                                  << "DejaVu Sans/9/22";
    QTest::newRow("GridLines fixed default") << ""
                                             << "GridLines"
                                             << "1";
    QTest::newRow("GridLines 0") << "GridLines=0"
                                 << "GridLines"
                                 << "0";
    QTest::newRow("RowIndicator current default") << ""
                                                  << "RowIndicator"
                                                  << "0";
    QTest::newRow("column width") << "colSize_Width=123"
                                  << "width:colSize"
                                  << "123";
    QTest::newRow("column shown") << "colVideoCodec_Visible=1"
                                  << "vis:colVideoCodec"
                                  << "1";
    // colFileName cannot be hidden: a saved 0 is overridden to visible.
    QTest::newRow("colFileName always shown") << "colFileName_Visible=0"
                                              << "vis:colFileName"
                                              << "1";
    // A position beyond the last slot clamps to 28, the last of the 29 columns. The columns after
    // colNo each move up one, so colActive lands at 0.
    QTest::newRow("colNo_Position 99") << "colNo_Position=99"
                                       << "pos:colNo"
                                       << "28";
    QTest::newRow("colNo_Position 99 shifts") << "colNo_Position=99"
                                              << "pos:colActive"
                                              << "0";

    // Words read without regard to case, with fixed defaults.
    QTest::newRow("FileAnalysis quick") << "FileAnalysis=quick"
                                        << "FileAnalysis"
                                        << "1";
    QTest::newRow("FileAnalysis NONE") << "FileAnalysis=NONE"
                                       << "FileAnalysis"
                                       << "0";
    QTest::newRow("FileAnalysis unknown") << "FileAnalysis=deep"
                                          << "FileAnalysis"
                                          << "2";
    QTest::newRow("FileAnalysis missing") << ""
                                          << "FileAnalysis"
                                          << "2";
    QTest::newRow("OutputFormat mpg") << "OutputFormat=mpg"
                                      << "Mpg"
                                      << "1";
    // An empty OutputFormat, like a missing one, clears the fixture's MPG choice instead of
    // keeping it.
    QTest::newRow("OutputFormat empty") << "OutputFormat="
                                        << "Mpg"
                                        << "0";
    QTest::newRow("OutputFormat missing") << ""
                                          << "Mpg"
                                          << "0";
    // The surrounding spaces are ignored and "h.264" matches as 2; "x264" is not recognised and
    // yields 0.
    QTest::newRow("DefaultVideoCodec h.264") << "DefaultVideoCodec= h.264 "
                                             << "DefaultCodec"
                                             << "2";
    QTest::newRow("DefaultVideoCodec x264") << "DefaultVideoCodec=x264"
                                            << "DefaultCodec"
                                            << "0";
    QTest::newRow("DefaultVideoCodec missing") << ""
                                               << "DefaultCodec"
                                               << "0";
    QTest::newRow("expanded fixed default") << ""
                                            << "Expanded"
                                            << "1";
    QTest::newRow("icon click 0") << "OpenFileAfterIconClick=0"
                                  << "IconClick"
                                  << "0";

    // Folders, language, read-only keys.
    QTest::newRow("LastDir existing") << "LastDir=$TMP"
                                      << "LastDir"
                                      << "$TMP|1";
    QTest::newRow("LastDir missing folder") << "LastDir=$TMP/nowhere"
                                            << "LastDir"
                                            << "/current/dir|0";
    // The loader applies the language named in the file once; with the key missing it reapplies
    // the current English.ini rather than skipping the call.
    QTest::newRow("LanguageIni") << "LanguageIni=German.ini"
                                 << "LanguageIni"
                                 << "German.ini|German.ini";
    QTest::newRow("LanguageIni missing reloads current") << ""
                                                         << "LanguageIni"
                                                         << "English.ini|English.ini";
    QTest::newRow("EscExit 1") << "EscExit=1"
                               << "EscExit"
                               << "1";
    // EscExit is read but never saved (it is absent from the saved key list), and a missing key
    // gives 0 despite the fixture's true.
    QTest::newRow("EscExit missing") << ""
                                     << "EscExit"
                                     << "0";
}

void TestSettingsFile::loadMain()
{
    QFETCH(QString, lines);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    // The temporary folder differs on every run, so "$TMP" in both the input and the expected text
    // is replaced with its actual path.
    lines.replace(QLatin1String("$TMP"), dir.path());
    expected.replace(QLatin1String("$TMP"), dir.path());
    Fixture f(dir.path());
    WriteIni(f.App.IniName, QStringLiteral("[MAIN]\n") + lines + QLatin1Char('\n'));
    TSettingsBinding b = f.Binding();
    LoadSettingsFromIni(b);
    QCOMPARE(Probe(f, field), expected);
}

// Without a settings file nothing is touched, not even fields that a missing key would reset. The
// second fixture is built identically for comparison. Codec, format and analysis mode live outside
// Main and Progress, so they are checked one by one.
void TestSettingsFile::missingFileChangesNothing()
{
    QTemporaryDir dir;
    Fixture f(dir.path());
    const Fixture before(dir.path());
    TSettingsBinding b = f.Binding();
    LoadSettingsFromIni(b);
    LoadProgressSettings(b);
    QVERIFY(f.Main == before.Main);
    QVERIFY(f.Progress == before.Progress);
    QCOMPARE(f.DefaultCodec, 2);
    QCOMPARE(f.Encoder.pcVideoFormat, tsMpg);
    QCOMPARE(f.App.FileAnalysis, faQuick);
    QVERIFY(f.LanguagesApplied.isEmpty());
}

// Rows list the expected leading columns by display position. Defaults start colNo, colActive,
// colIcon, colFileName, colDirectory, colSize, colDuration.
void TestSettingsFile::columnPositions_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("order"); // the first columns in display order after loading
    QTest::newRow("colStatus first") << "colStatus_Position=0"
                                     << "colStatus,colNo,colActive";
    QTest::newRow("negative clamps to 0") << "colIcon_Position=-4"
                                          << "colIcon,colNo,colActive";
    // Two columns claiming one slot: the later one takes it and shifts the earlier one.
    QTest::newRow("collision") << "colNo_Position=5\ncolActive_Position=5"
                               << "colIcon,colFileName,colDirectory,colSize,colNo,colActive,colDuration";
    // A saved order that moving the columns one by one would not bring back.
    QString all = QStringLiteral("colNo_Position=2\ncolActive_Position=3\ncolIcon_Position=1\ncolFileName_Position=0");
    // Every later column keeps its own index as its position. Together with the four lines above,
    // each slot is named exactly once, so the set is applied as a whole.
    for (int c = colDirectory; c < GridColumnCount; ++c)
        all += QStringLiteral("\n%1_Position=%2").arg(QLatin1String(GridColumns[c].Name)).arg(c);
    QTest::newRow("saved order restored") << all << "colFileName,colIcon,colNo,colActive,colDirectory,colSize";
    // Distinct but incomplete: applied one by one.
    QTest::newRow("incomplete set") << "colNo_Position=2\ncolActive_Position=3\ncolIcon_Position=1\n"
                                       "colFileName_Position=0"
                                    << "colFileName,colNo,colIcon,colActive,colDirectory";
}

void TestSettingsFile::columnPositions()
{
    QFETCH(QString, lines);
    QFETCH(QString, order);
    QTemporaryDir dir;
    Fixture f(dir.path());
    WriteIni(f.App.IniName, QStringLiteral("[MAIN]\n") + lines + QLatin1Char('\n'));
    TSettingsBinding b = f.Binding();
    LoadSettingsFromIni(b);
    // Inverts column-to-position into position-to-name. A second column claiming a filled slot, or
    // an out-of-range position, fails before the order comparison.
    QStringList shown(GridColumnCount);
    for (int c = 0; c < GridColumnCount; ++c) {
        const int p = f.Main.Grid.Columns[c].Position;
        QVERIFY(p >= 0 && p < GridColumnCount);
        QVERIFY2(shown[p].isEmpty(), "positions must stay a permutation");
        shown[p] = QLatin1String(GridColumns[c].Name);
    }
    const QStringList want = order.split(QLatin1Char(','));
    QCOMPARE(shown.mid(0, want.size()), want);
}

// Tool paths are resolved in key order, so which ToolsDir a fallback uses depends on whether its
// key comes before or after ToolsDir.
void TestSettingsFile::toolPaths()
{
    QTemporaryDir dir;
    Fixture f(dir.path());
    const QString oldTools = f.App.ToolsDir;
    const QString newTools = dir.filePath(QStringLiteral("other tools"));
    // The library exists only under the old folder and ffmpeg under both. The final checks can
    // therefore show which folder each fallback used.
    WriteBytes(oldTools + QLatin1String(MediaInfoRelPath), "so");
    WriteBytes(newTools + QLatin1String(FFmpegRelPath), "exe");
    WriteBytes(oldTools + QLatin1String(FFmpegRelPath), "exe");

    // The library is resolved before ToolsDir changes; ffmpeg after it, so it is found in the new folder.
    WriteIni(f.App.IniName, QStringLiteral("[MAIN]\nMediaInfoDll=%1/missing.so\nToolsDir=%2/.\nffmpeg=%1/missing\n")
                                .arg(dir.path(), newTools));
    TSettingsBinding b = f.Binding();
    LoadSettingsFromIni(b);
    // The trailing "/." in the file is normalised away.
    QCOMPARE(f.App.ToolsDir, newTools);
    QCOMPARE(f.App.MediaInfoDll, oldTools + QLatin1String(MediaInfoRelPath));
    QCOMPARE(f.App.ffmpeg, newTools + QLatin1String(FFmpegRelPath));

    // Existing files are taken as they are; a missing tools folder is ignored.
    const QString myFFmpeg = dir.filePath(QStringLiteral("my ffmpeg"));
    WriteBytes(myFFmpeg, "exe");
    // Reuses the same binding. The ToolsDir naming a missing folder is ignored and the previous
    // one kept, while an existing ffmpeg file, even with a space in its name, is used as given.
    WriteIni(f.App.IniName, QStringLiteral("[MAIN]\nToolsDir=%1/none\nffmpeg=%2\n").arg(dir.path(), myFFmpeg));
    LoadSettingsFromIni(b);
    QCOMPARE(f.App.ToolsDir, newTools);
    QCOMPARE(f.App.ffmpeg, myFFmpeg);
}

// Uses the real language loader, which changes the global AppStrings, so the check reads the
// translated text from there.
void TestSettingsFile::languageReload()
{
    QTemporaryDir dir;
    Fixture f(dir.path());
    f.App.LangDir = dir.filePath(QStringLiteral("lang"));
    WriteBytes(f.App.LangDir + QStringLiteral("/German.ini"), "[MAIN]\nAuto=Automatisch\n");
    TSettingsBinding b = f.Binding();
    b.ApplyLanguage = TSettingsBinding::ApplyLanguageFromSettings;

    WriteIni(f.App.IniName, QStringLiteral("[MAIN]\nLanguageIni=German.ini\n"));
    LoadSettingsFromIni(b);
    QCOMPARE(AppStrings.Main.Auto, QStringLiteral("Automatisch"));
    QCOMPARE(f.App.LanguageIni, QStringLiteral("German.ini"));

    // A missing file, and a folder in its place, leave English.
    for (const char* name : {"Missing.ini", "Folder.ini"}) {
        // Creating the folder on every pass is harmless, and it makes "Folder.ini" a directory,
        // not a file, for the second name.
        QDir().mkpath(f.App.LangDir + QStringLiteral("/Folder.ini"));
        WriteIni(f.App.IniName, QStringLiteral("[MAIN]\nLanguageIni=%1\n").arg(QLatin1String(name)));
        LoadSettingsFromIni(b);
        QCOMPARE(AppStrings.Main.Auto, QStringLiteral("Auto"));
    }
}

// Saving from the fixture's state writes MAIN before PROGRESS, with keys in a fixed order that
// this test pins down.
void TestSettingsFile::saveWritesKeysInOrder()
{
    QTemporaryDir dir;
    Fixture f(dir.path());
    QVERIFY(SaveSettingsToIni(f.Binding()));
    const IniFile ini(f.App.IniName);
    QCOMPARE(ini.Sections(), (QStringList{"MAIN", "PROGRESS"}));

    const QStringList keys = ini.Keys(QStringLiteral("MAIN"));
    const QStringList scalars{"LanguageIni",
                              "Maximized",
                              "Left",
                              "Top",
                              "Width",
                              "Height",
                              "cbOutputExists",
                              "cbAfterConversion",
                              "OutIn",
                              "OutDir",
                              "KeepFileDates",
                              "GridLines",
                              "RowIndicator",
                              "GridFooter",
                              "RowHeight",
                              "AllowRowMoving",
                              "AllowColumnMoving",
                              "ListFontName",
                              "ListFontSize",
                              "FileAnalysis",
                              "pnConversionSettingsExpanded",
                              "OpenFileAfterIconClick",
                              "DefaultVideoCodec",
                              "OutputFormat",
                              "LastDir",
                              "DragAcceptDirectories"};
    QCOMPARE(keys.mid(0, scalars.size()), scalars);
    // After the scalars come 29 width keys, 29 position keys and 27 visibility keys; two columns
    // have no Visible key.
    QCOMPARE(keys.size(), scalars.size() + 29 + 29 + 27);
    QCOMPARE(keys.at(scalars.size()), QStringLiteral("colNo_Width"));
    QCOMPARE(keys.at(scalars.size() + 7), QStringLiteral("colStatus_Width"));
    QCOMPARE(keys.at(scalars.size() + 29), QStringLiteral("colNo_Position"));
    QCOMPARE(keys.at(scalars.size() + 58), QStringLiteral("colNo_Visible"));
    // colNo_Visible is followed directly by colIcon_Visible, so colActive is one of the columns
    // written without a visibility key.
    QCOMPARE(keys.at(scalars.size() + 59), QStringLiteral("colIcon_Visible"));
    QCOMPARE(keys.last(), QStringLiteral("colAudioStreamSize_Visible"));
    QCOMPARE(ini.Keys(QStringLiteral("PROGRESS")),
             (QStringList{"DontShowEncoderOutput", "Left", "Top", "Width", "Height", "CloseAfterConversion",
                          "AutoScrollMemoToBottom"}));

    // Fixed spellings of the words.
    QCOMPARE(ini.ReadString("MAIN", "FileAnalysis"), QStringLiteral("Quick"));
    QCOMPARE(ini.ReadString("MAIN", "DefaultVideoCodec"), QStringLiteral("H.264"));
    QCOMPARE(ini.ReadString("MAIN", "OutputFormat"), QStringLiteral("MPG"));
    QCOMPARE(ini.ReadString("MAIN", "GridLines"), QStringLiteral("0"));

    // No progress window: no PROGRESS section.
    QFile::remove(f.App.IniName);
    QVERIFY(SaveSettingsToIni(f.Binding(false)));
    QCOMPARE(IniFile(f.App.IniName).Sections(), QStringList{"MAIN"});
}

void TestSettingsFile::maximisedSaveLeavesBounds()
{
    QTemporaryDir dir;
    Fixture f(dir.path());
    WriteIni(f.App.IniName, QStringLiteral("[MAIN]\nMaximized=0\nLeft=10\nTop=20\nWidth=1000\nHeight=800\n"));
    // While maximised, only Maximized=1 is written. The bounds already in the file stay as they
    // were, so restoring the window later has a normal size to return to.
    f.Main.Window = {true, 0, 0, 1920, 1050};
    QVERIFY(SaveSettingsToIni(f.Binding()));
    IniFile ini(f.App.IniName);
    QCOMPARE(ini.ReadString("MAIN", "Maximized"), QStringLiteral("1"));
    QCOMPARE(ini.ReadInteger("MAIN", "Left", -1), 10);
    QCOMPARE(ini.ReadInteger("MAIN", "Top", -1), 20);
    QCOMPARE(ini.ReadInteger("MAIN", "Width", -1), 1000);
    QCOMPARE(ini.ReadInteger("MAIN", "Height", -1), 800);

    // Once not maximised, the current bounds replace the stored ones, as Left 30 and Height 600
    // show.
    f.Main.Window = {false, 30, 40, 900, 600};
    QVERIFY(SaveSettingsToIni(f.Binding()));
    ini = IniFile(f.App.IniName);
    QCOMPARE(ini.ReadString("MAIN", "Maximized"), QStringLiteral("0"));
    QCOMPARE(ini.ReadInteger("MAIN", "Left", -1), 30);
    QCOMPARE(ini.ReadInteger("MAIN", "Height", -1), 600);
}

// Saves a fixture changed almost everywhere, then loads it into a fresh one; every saved value
// must come back.
void TestSettingsFile::roundTrip()
{
    QTemporaryDir dir;
    Fixture saved(dir.path());
    saved.App.LanguageIni = QStringLiteral("French.ini");
    saved.App.FileAnalysis = faNone;
    saved.App.OpenFileAfterIconClick = false;
    saved.App.DragAcceptDirectories = false;
    saved.App.ScrollProgressToBottom = false;
    // These bounds lie inside the ranges the loader keeps, Left -500 and Width 1000 for instance,
    // so no clamping hides a round-trip error.
    saved.Main.Window = {false, -500, 300, 1000, 650};
    saved.Encoder.cbOutputExists = 2;
    saved.Encoder.cbAfterConversion = 1;
    saved.Encoder.rbOutDirIsInDir = false;
    saved.Encoder.edOutDir = QStringLiteral("/out put/dir");
    saved.Encoder.chKeepDates = true;
    saved.Encoder.pcVideoFormat = tsAvi;
    saved.Main.Grid.Font = {QStringLiteral("DejaVu Sans Mono"), 15};
    saved.Main.Grid.HeaderHeight = 34;
    saved.Main.Grid.RowHeight = 33;
    saved.Main.Grid.Footer = false;
    saved.Main.Grid.AllowRowMoving = false;
    saved.Main.Grid.AllowColumnMoving = false;
    // A shuffled column order, new widths, every hideable column's visibility flipped.
    for (int c = 0; c < GridColumnCount; ++c) {
        saved.Main.Grid.Columns[c].Width = 50 + c;
        // Since 7 and 29 share no factor, this is a permutation: c = 0, 1, 2, 3, 4 give 3, 10, 17,
        // 24, 2. Being complete and distinct, it is restored as a whole.
        saved.Main.Grid.Columns[c].Position = (c * 7 + 3) % GridColumnCount;
        // Only hideable columns are flipped, because colFileName is forced visible on load.
        if (GridColumns[c].CanHide)
            saved.Main.Grid.Columns[c].Visible = !GridColumns[c].Visible;
    }
    saved.Main.OpenDialogDir = dir.path();
    saved.Main.EscExit = false;
    saved.Progress = {true, 11, 12, 800, 555, false};
    QVERIFY(SaveSettingsToIni(saved.Binding()));

    Fixture loaded(dir.path());
    // Starting from 0 means the final check of 2 proves the codec came from the file's "H.264".
    loaded.DefaultCodec = 0;
    TSettingsBinding b = loaded.Binding();
    LoadSettingsFromIni(b);
    LoadProgressSettings(b);
    // Loading an existing LastDir folder sets this flag, so the saved side is adjusted to match
    // before comparing.
    saved.Main.LastDirApplies = true;
    QCOMPARE(loaded.Main.Grid.Columns, saved.Main.Grid.Columns);
    QVERIFY(loaded.Main.Grid == saved.Main.Grid);
    QVERIFY(loaded.Main.Window == saved.Main.Window);
    QCOMPARE(loaded.Encoder.cbOutputExists, 2);
    QCOMPARE(loaded.Encoder.cbAfterConversion, 1);
    QCOMPARE(loaded.Encoder.rbOutDirIsInDir, false);
    QCOMPARE(loaded.Encoder.edOutDir, saved.Encoder.edOutDir);
    QCOMPARE(loaded.Encoder.chKeepDates, true);
    QCOMPARE(loaded.Encoder.pcVideoFormat, tsAvi);
    QVERIFY(loaded.Main == saved.Main);
    // Progress Left and Top are saved but never loaded, so the loaded values are copied over
    // before the whole structure is compared.
    saved.Progress.Left = loaded.Progress.Left; // written only
    saved.Progress.Top = loaded.Progress.Top;
    QVERIFY(loaded.Progress == saved.Progress);
    QCOMPARE(loaded.App.LanguageIni, saved.App.LanguageIni);
    QCOMPARE(loaded.App.FileAnalysis, faNone);
    QCOMPARE(loaded.App.OpenFileAfterIconClick, false);
    QCOMPARE(loaded.App.DragAcceptDirectories, false);
    QCOMPARE(loaded.App.ScrollProgressToBottom, false);
    QCOMPARE(loaded.DefaultCodec, 2);
}

// Saving twice checks that a second save neither duplicates keys nor disturbs what the first kept.
void TestSettingsFile::keysNotWrittenSurvive()
{
    QTemporaryDir dir;
    Fixture f(dir.path());
    const QString text = QStringLiteral("; my notes\n[MAIN]\nEscExit=1\nToolsDir=/opt/tools\nMyKey=abc\n\n"
                                        "[USER]\nx=1\n");
    WriteIni(f.App.IniName, text);
    for (int i = 0; i < 2; ++i)
        QVERIFY(SaveSettingsToIni(f.Binding()));
    const IniFile ini(f.App.IniName);
    // The comment line, the order of existing lines and unknown keys such as MyKey all stay at the
    // top of MAIN; the [USER] section also survives.
    QVERIFY(ini.Text().startsWith(QLatin1String("; my notes\n[MAIN]\nEscExit=1\nToolsDir=/opt/tools\nMyKey=abc\n")));
    QCOMPARE(ini.ReadString("USER", "x"), QStringLiteral("1"));
    // With no tool paths in the fixture, no tool keys are written.
    QVERIFY(!ini.ValueExists("MAIN", "MediaInfoDll"));
    QVERIFY(!ini.ValueExists("MAIN", "ffmpeg"));

    TSettingsBinding b = f.Binding();
    // Set after the binding is taken; the binding points at this field, so the load must change it
    // back to true from the file's EscExit=1.
    f.Main.EscExit = false;
    LoadSettingsFromIni(b);
    QVERIFY(f.Main.EscExit);
}

void TestSettingsFile::failedSaveIsSilentAndKeepsFile()
{
    QTemporaryDir dir;
    Fixture f(dir.path());
    const QByteArray old = "[MAIN]\r\nLeft=5\r\nEscExit=1\r\n";
    WriteBytes(f.App.IniName, old);
    // A read-only file makes the save fail. Its bytes, including the CRLF endings, must stay
    // exactly as they were.
    QFile::setPermissions(f.App.IniName, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    f.Main.Window.Left = 99;
    QVERIFY(!SaveSettingsToIni(f.Binding()));
    QCOMPARE(ReadBytes(f.App.IniName), old);

    // No file name at all, and a folder in place of the file: also swallowed.
    f.App.IniName.clear();
    QVERIFY(!SaveSettingsToIni(f.Binding()));
    f.App.IniName = dir.path();
    QVERIFY(!SaveSettingsToIni(f.Binding()));
    QVERIFY(QFileInfo(dir.path()).isDir());
}

// Reads only the PROGRESS section; the binding is taken before Left is set, which works because it
// holds a pointer.
void TestSettingsFile::progressSection()
{
    QTemporaryDir dir;
    Fixture f(dir.path());
    TSettingsBinding b = f.Binding();
    f.Progress.Left = 7;
    WriteIni(f.App.IniName, QStringLiteral("[PROGRESS]\nDontShowEncoderOutput=1\nLeft=300\nWidth=100\nHeight=700\n"
                                           "CloseAfterConversion=0\nAutoScrollMemoToBottom=0\n"));
    LoadProgressSettings(b);
    QCOMPARE(f.Progress.chHideEncoderOutput, true);
    QCOMPARE(f.Progress.Left, 7); // the window opens centred; Left is not read
    // A width below the minimum is raised to ProgressMinWidth, while Height 700 is taken as read.
    QCOMPARE(f.Progress.Width, ProgressMinWidth);
    QCOMPARE(f.Progress.Height, 700);
    QCOMPARE(f.Progress.chCloseAfterConversion, false);
    // AutoScrollMemoToBottom lands in the App parameters, not in the progress settings, overriding
    // the fixture's true.
    QCOMPARE(f.App.ScrollProgressToBottom, false);
}

void TestSettingsFile::lineBreakInValueIsRefused()
{
    // A folder name may hold a line break on Linux; saved as it is, it would plant keys of its own.
    struct TRecorder : Notifier
    {
        QStringList Messages;
        void Notify(MessageKind, const QString& text) override { Messages << text; }
    } recorder;
    QTemporaryDir dir;
    Fixture f(dir.path());
    // A real ffmpeg path from the support code, so the loaded value can show that the file's
    // original line survived.
    const QString ffmpeg = FFmpegPath();
    WriteIni(f.App.IniName, QStringLiteral("[MAIN]\nOutDir=/old/out\nffmpeg=%1\n").arg(ffmpeg));
    f.Encoder.edOutDir = QStringLiteral("out\nffmpeg=/path/to/evil");
    f.Main.OpenDialogDir = dir.path() + QStringLiteral("/a\r\nEscExit=1");
    // Installed just around the save and removed before the local recorder goes out of scope, so
    // no later notification reaches a dead object.
    SetNotifier(&recorder);
    QVERIFY(SaveSettingsToIni(f.Binding()));
    SetNotifier(nullptr);
    // The refusals are reported together in one message that names both section/key pairs, and the
    // save still returns true.
    QCOMPARE(recorder.Messages.size(), 1);
    QVERIFY2(recorder.Messages[0].contains("MAIN/OutDir") && recorder.Messages[0].contains("MAIN/LastDir"),
             qPrintable(recorder.Messages[0]));

    const QByteArray text = ReadBytes(f.App.IniName);
    QVERIFY2(!text.contains("evil") && !text.contains("EscExit"), text.constData());
    Fixture loaded(dir.path());
    loaded.Main.EscExit = false;
    TSettingsBinding b = loaded.Binding();
    LoadSettingsFromIni(b);
    // The refused keys keep their previous file values, and no injected line was written, so
    // EscExit stays false after loading.
    QCOMPARE(loaded.Encoder.edOutDir, QStringLiteral("/old/out"));
    QCOMPARE(loaded.App.ffmpeg, ffmpeg);
    QCOMPARE(loaded.Main.EscExit, false);
    // The other keys were saved.
    QCOMPARE(IniFile(f.App.IniName).ReadString("MAIN", "LanguageIni"), QStringLiteral("English.ini"));
}

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this source file.
QTEST_GUILESS_MAIN(TestSettingsFile)
#include "test_settingsfile.moc"
