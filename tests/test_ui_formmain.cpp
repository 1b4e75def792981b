// The main window: command table, start-up from the settings file and the close that writes it back, adding
// files (entry points, dialog, drops), the column menu, check-mark commands and the analyses off the window thread.

#include "core/appparams.h"
#include "core/inifile.h"
#include "core/textutil.h"
#include "filelist/fileanalyser.h"
#include "filelist/filelist.h"
#include "lang/appstrings.h"
#include "lang/langswitch.h"
#include "ui/formmain.h"
#include "ui/panelfilegrid.h"
#include "ui/uiutil.h"

#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QSettings>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <csignal>

using namespace crvn;
using namespace crvn::test;

namespace {

// Creates the target folder, then copies only the plain files at the top level of the source;
// subfolders are skipped, and QFile::copy leaves any file already at the target untouched.
void CopyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QFileInfo& fi : QDir(from).entryInfoList(QDir::Files))
        QFile::copy(fi.absoluteFilePath(), to + QLatin1Char('/') + fi.fileName());
}

// Reads a key from the MAIN group of the INI file through QSettings and returns it as text, so
// numbers compare as strings such as "934". A key that is missing gives an empty string.
QString ReadIni(const QString& ini, const QString& key)
{
    QSettings s(ini, QSettings::IniFormat);
    return s.value(QStringLiteral("MAIN/") + key).toString();
}

// Collects the short file name of every row, top to bottom, so that the tests can check the order
// after adds, drops, removes and sorts.
QStringList Names(const TFileList& fl)
{
    QStringList n;
    for (int r = 0; r < fl.rowCount(); ++r)
        n << fl.GetNgShortFileName(r);
    return n;
}

// Returns what the model's data() gives for the default role, which is the shown text; Cell()
// elsewhere gives the stored value instead. A 1-second clip, for example, shows "00:00:01" here
// while its Cell duration is summed as a number.
QString Text(const TFileList& fl, int row, int column)
{
    return fl.data(fl.index(row, column)).toString();
}

// Simulates a drag of local file URLs: a drag-enter first, which the window must accept, then a
// drop carrying the same mime data. QVERIFY inside this void helper returns only from the helper.
void Drop(QWidget* target, const QStringList& paths)
{
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

} // namespace

// Qt Test runs each private slot as a test case. initTestCase and cleanupTestCase run once, while
// init and cleanup run around every test, so each test gets a new program folder.
class TestFormMain : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Frees the window shared by the command-table rows while the QApplication still exists.
    void cleanupTestCase() { m_shared.reset(); }
    void init();
    void cleanup();

    void frame();
    void commandTable_data();
    void commandTable();
    void firstStartDefaultsAndClose();
    void startupReadsSettingsAndCloseWritesThem();
    void argumentsAreAdded();
    void languageSwitchRetitles();
    void addedFilesShowTextsAndFooter();
    void dropsFilesFolderAndList();
    void addFilesDialog();
    void columnMenuHidesAndShows();
    void checkMarkCommandsAndStates();
    void trayAndStayOnTop();
    void clearWhileAnalysing();
    void removeWhileAnalysingKeepsRowsRight();
    void sigtermClosesLikeTheCloseButton_data();
    void sigtermClosesLikeTheCloseButton();

private:
    // Holds the two generated clips and, under it, each test's program folder.
    QTemporaryDir m_media;
    QString m_clip;    // 320 x 240, with audio
    QString m_clipHd;  // 640 x 360, no audio
    // Replaced in every init; resetting it deletes the previous test's folder along with its
    // settings file and profiles.
    std::unique_ptr<QTemporaryDir> m_app;
    std::unique_ptr<TFormMain> m_shared; // one window for the command table's rows
    QString AppFolder() const { return m_app->path(); }
    // The settings file sits in the program folder, which is where the window reads it at start-up
    // and writes it on close.
    QString Ini() const { return AppFolder() + QStringLiteral("/corvana.ini"); }
    /// c000.mkv (wide), c001.mp4, c002.mkv ...: a row's extension tells which clip it is.
    void MakeCopies(const QString& dir, int count) const
    {
        // Odd i copies the 320 x 240 clip as .mp4 and even i copies the wide clip as .mkv; count 3
        // gives c000.mkv, c001.mp4, c002.mkv. The three-digit zero padding keeps name order equal
        // to number order for up to 1000 copies.
        for (int i = 0; i < count; ++i)
            QFile::copy(i % 2 ? m_clip : m_clipHd,
                        QStringLiteral("%1/c%2.%3").arg(dir).arg(i, 3, 10, QLatin1Char('0')).arg(i % 2 ? "mp4" : "mkv"));
    }
};

// The two 1-second clips are made once and reused by every test; the second one has no audio,
// which the audio column and track list checks rely on.
void TestFormMain::initTestCase()
{
    QVERIFY(m_media.isValid());
    m_clip = m_media.filePath(QStringLiteral("clip.mp4"));
    m_clipHd = m_media.filePath(QStringLiteral("wide.mkv"));
    QVERIFY(MakeClip(m_clip, {"-c:v", "libx264", "-c:a", "aac"}, 1.0, 320, 240));
    QVERIFY(MakeClip(m_clipHd, {"-c:v", "mpeg4"}, 1.0, 640, 360, false));
}

void TestFormMain::init()
{
    // Inside a small folder of our own: the shared-tools search looks at the program folder's parent.
    m_app = std::make_unique<QTemporaryDir>(m_media.filePath(QStringLiteral("app-XXXXXX")));
    QVERIFY(m_app->isValid());
    // The language files have to be in the program folder, or the German settings and the language
    // switch would find nothing to load.
    CopyFolder(QStringLiteral(CORVANA_SOURCE_DIR "/lang"), AppFolder() + QStringLiteral("/lang"));
    // Points the program folder at the temporary one, so the settings file and the profiles are
    // created there and not next to the test binary.
    SetAppDirOverride(AppFolder());
    // Drops queued answers and the question log left by the previous test; the drop test counts
    // the questions asked.
    Ask::ClearAnswers();
}

// AppStrings is global, so a test that switched to German would otherwise leave German captions
// for the next one.
void TestFormMain::cleanup()
{
    SetAppDirOverride({});
    AppStrings.SetEN();
}

// A window built with no settings file, so every value checked here is a default.
void TestFormMain::frame()
{
    TFormMain w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Corvana 1.5  [64-bit]"));
    QCOMPARE(w.size(), QSize(934, 712));
    QCOMPARE(w.minimumSize(), QSize(650, 400));
    QVERIFY(AppParams.ScrollProgressToBottom);
    QVERIFY(!AppParams.ffmpeg.isEmpty()); // found on PATH at least
    // Each named child must exist somewhere under the window; QVERIFY2 reports the first name that
    // is missing.
    for (const char* name : {"tbMainMenu", "tbMain", "pnGridBg", "ng", "pnMid", "fpConversionSettings", "popLv",
                             "popTi", "popColumns", "mnuFile", "mnuView", "mnuFileList", "mnuEncoder", "mnuHelp",
                             "mnuColumnsMenu", "cbOutputExists", "cbAfterConversion", "chKeepDates", "gbOutputDir",
                             "rbOutDirIsInDir", "rbOutDir", "edOutDir", "btnBrowseOutDir", "btnExplore", "btnAdd",
                             "btnAddFolder", "btnRemove", "btnConvert", "btnFileInfo", "btnOptions", "btnHomePage",
                             "btnStayOnTop"})
        QVERIFY2(w.findChild<QObject*>(QString::fromLatin1(name)), name);
    // The secondary forms are created as child widgets of the main window.
    for (const char* name : {"FormAbout", "FormProgress", "FormOptions", "FormFileInfo", "FormErrors", "FormCmdLine",
                             "FormToolsInfo", "FormCheckUpdate"})
        QVERIFY2(w.findChild<QWidget*>(QString::fromLatin1(name)), name);
}

// One row per action. The data tag is the action's object name, and an empty shortcut means none,
// because an empty QKeySequence gives an empty PortableText.
void TestFormMain::commandTable_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    const auto row = [](const char* name, const char* caption, const char* shortcut) {
        QTest::newRow(name) << QString::fromUtf8(caption) << QString::fromLatin1(shortcut);
    };
    row("actConvert", "Convert checked files", "Ctrl+E");
    row("actSaveBat", "Save BAT file...", "");
    row("actShowCmdLine", "Show / hide FFmpeg command-line parameters...", "F2");
    row("actShowOptions", "Options...", "F12");
    row("actStayOnTop", "Stay on top", "");
    row("actMinimizeToTray", "Minimize to system tray", "Ctrl+Shift+M");
    row("actShowHideMainWindow", "Show main window", ""); // the window under test is not shown
    row("actExit", "Exit", "");
    // Esc has a shortcut but no caption.
    row("actEsc", "", "Esc");
    row("actShowProgressWindow", "Show progress window", "F8");
    row("actShowHideFileInfo", "Show / hide video file properties", "F10");
    row("actShowHideFormErrors", "Show / hide error log", "F11");
    row("actAddFiles", "Add files to list...", "Ctrl+O");
    row("actAddFolder", "Add files from folder...", "Ctrl+F");
    row("actRemoveChecked", "Remove checked files from list", "");
    row("actClearFileList", "Clear file list", "");
    row("actCheckAll", "Check all", "Ctrl+A");
    row("actUncheckAll", "Uncheck all files", "");
    row("actInvertSelection", "Invert selection", "Ctrl+I");
    row("actCheckSelected", "Check selected files", "");
    row("actUncheckSelected", "Uncheck selected files", "");
    row("actLoadFileList", "Load file list...", "Ctrl+Shift+O");
    row("actSaveFileList", "Save file list...", "Ctrl+Shift+S");
    // With no rows there is no folder to name, so the quotes are empty.
    row("actExploreDirectory", "Open directory \"\"", "");
    row("actLoadProfile", "Load encoder settings...", "Ctrl+P");
    row("actSaveProfile", "Save encoder settings...", "Ctrl+S");
    row("actLoadSelectedProfile", "<-- Load", "");
    row("actSetDefaultEncoderSettings", "Default encoder settings", "");
    row("actToolsInfo", "Tools info...", "Ctrl+Shift+I");
    row("actHelp", "Help", "F1");
    row("actGoToHomePage", "Home page", "");
    row("actGoToDonation", "DONATION", "");
    row("actGoToFacebook", "Facebook", "");
    row("actGoToTwitter", "Twitter", "");
    row("actCheckUpdate", "Check for updates...", "Ctrl+Shift+U");
    row("actAbout", "About...", "Ctrl+Shift+F1");
    row("actBrowseOutDir", "Browse...", "");
    row("actExploreOutDir", "Explore...", "");
    row("actColNoVisible", "No", "");
    row("actColIconVisible", "Icon", "");
    row("actColDirectoryVisible", "Directory", "");
    row("actColVideoBitrateVisible", "Video bitrate", "");
    row("actColAudioSamplingVisible", "Sampling", "");
    row("actColStatusVisible", "Status", "");
}

// The window is built on the first row and kept in m_shared for the remaining rows;
// cleanupTestCase frees it.
void TestFormMain::commandTable()
{
    if (!m_shared)
        m_shared = std::make_unique<TFormMain>();
    const auto& w = m_shared;
    // The row's data tag is the action's object name.
    QAction* a = w->Action(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(a);
    QFETCH(QString, caption);
    QFETCH(QString, shortcut);
    QCOMPARE(a->text(), caption);
    QCOMPARE(a->shortcut().toString(QKeySequence::PortableText), shortcut);
    // Every row also checks that 27 of the grid's columns have a show/hide action, the same 27
    // entries the column menu holds.
    int columnActions = 0;
    for (int c = 0; c < GridColumnCount; ++c)
        columnActions += w->Grid()->ColumnAction(c) ? 1 : 0;
    QCOMPARE(columnActions, 27);
}

void TestFormMain::firstStartDefaultsAndClose()
{
    // init gave a new program folder, so no settings file exists yet.
    QVERIFY(!QFile::exists(Ini()));
    {
        // The window lives in this inner scope, so it is destroyed before the settings file is
        // read below.
        TFormMain w;
        QCOMPARE(w.size(), QSize(934, 712));
        // The profiles folder is created at start-up, not only on close.
        QVERIFY(QFileInfo(AppFolder() + QStringLiteral("/profiles")).isDir());
        QCOMPARE(AppParams.FileAnalysis, faFull);
        QCOMPARE(w.Action(QStringLiteral("actConvert"))->text(), QStringLiteral("Convert checked files"));
        QVERIFY(!w.Action(QStringLiteral("actEsc"))->isEnabled());
        QCOMPARE(w.GridLayout(), TGridLayout{});
        auto* rb = w.findChild<QAbstractButton*>(QStringLiteral("rbOutDirIsInDir"));
        QVERIFY(rb->isChecked());
        QVERIFY(!w.findChild<QWidget*>(QStringLiteral("edOutDir"))->isEnabled());
        // close() returns true only when the close is accepted; accepting it is what writes the
        // settings.
        QVERIFY(w.close());
    }
    QVERIFY(QFile::exists(Ini()));
    QVERIFY(QFile::exists(AppFolder() + QStringLiteral("/profiles/__Last.ini")));
    QCOMPARE(ReadIni(Ini(), QStringLiteral("Width")), QStringLiteral("934"));
    QCOMPARE(ReadIni(Ini(), QStringLiteral("colNo_Visible")), QStringLiteral("1"));
    // The analysis mode is stored as a word, not as a number.
    QCOMPARE(ReadIni(Ini(), QStringLiteral("FileAnalysis")), QStringLiteral("Full"));
}

void TestFormMain::startupReadsSettingsAndCloseWritesThem()
{
    // CRLF line endings as in a hand-edited file. FileAnalysis is in lower case, OutIn=0 picks the
    // other output choice, EscExit=1 turns on Esc, and MyOwnKey is a key the program does not
    // know.
    WriteBytes(Ini(), "[MAIN]\r\nLanguageIni=German.ini\r\nLeft=100\r\nTop=50\r\nWidth=800\r\nHeight=500\r\n"
                      "colNo_Visible=0\r\ncolVideoCodec_Visible=1\r\ncolSize_Width=111\r\ncolStatus_Position=3\r\n"
                      "RowHeight=30\r\nEscExit=1\r\nFileAnalysis=quick\r\nOutIn=0\r\nOutDir=/some/where\r\n"
                      "cbOutputExists=2\r\nMyOwnKey=kept\r\n");
    {
        TFormMain w;
        // Left, Top, Width and Height give the geometry: 100, 50, 800, 500.
        QCOMPARE(w.geometry(), QRect(100, 50, 800, 500));
        QCOMPARE(AppParams.LanguageIni, QStringLiteral("German.ini"));
        QCOMPARE(w.Action(QStringLiteral("actConvert"))->text(), QStringLiteral("Markierte Dateien konvertieren"));
        QVERIFY(w.Action(QStringLiteral("actEsc"))->isEnabled());
        QCOMPARE(AppParams.FileAnalysis, faQuick);
        QTableView* ng = w.Grid()->View();
        // colNo_Visible=0 hides the column, and colStatus_Position becomes the header's visual
        // index, 3.
        QVERIFY(ng->isColumnHidden(colNo));
        QVERIFY(!ng->isColumnHidden(colVideoCodec));
        QCOMPARE(ng->columnWidth(colSize), 111);
        QCOMPARE(ng->horizontalHeader()->visualIndex(colStatus), 3);
        QCOMPARE(ng->verticalHeader()->defaultSectionSize(), 30);
        // OutIn=0 selects the explicit output folder, which also enables its edit box.
        QVERIFY(w.findChild<QAbstractButton*>(QStringLiteral("rbOutDir"))->isChecked());
        QVERIFY(w.findChild<QWidget*>(QStringLiteral("edOutDir"))->isEnabled());
        QCOMPARE(w.findChild<QComboBox*>(QStringLiteral("cbOutputExists"))->currentIndex(), 2);

        // Changes made in the session are what the close writes.
        w.Action(QStringLiteral("actColNoVisible"))->trigger();
        ng->setColumnWidth(colDirectory, 150);
        w.move(120, 60);
        QVERIFY(w.close());
    }
    // The column was hidden at start and toggled once in the session, so the close writes it as
    // visible, "1".
    QCOMPARE(ReadIni(Ini(), QStringLiteral("colNo_Visible")), QStringLiteral("1"));
    QCOMPARE(ReadIni(Ini(), QStringLiteral("colDirectory_Width")), QStringLiteral("150"));
    // Values untouched in the session are written back as they were read.
    QCOMPARE(ReadIni(Ini(), QStringLiteral("colSize_Width")), QStringLiteral("111"));
    QCOMPARE(ReadIni(Ini(), QStringLiteral("colStatus_Position")), QStringLiteral("3"));
    // The move to (120, 60) is what the close records.
    QCOMPARE(ReadIni(Ini(), QStringLiteral("Left")), QStringLiteral("120"));
    QCOMPARE(ReadIni(Ini(), QStringLiteral("LanguageIni")), QStringLiteral("German.ini"));
    // "quick" was read and is written back as "Quick".
    QCOMPARE(ReadIni(Ini(), QStringLiteral("FileAnalysis")), QStringLiteral("Quick"));
    QCOMPARE(ReadIni(Ini(), QStringLiteral("OutDir")), QStringLiteral("/some/where"));
    QCOMPARE(ReadIni(Ini(), QStringLiteral("cbOutputExists")), QStringLiteral("2"));
    // The unknown key survives the rewrite.
    QCOMPARE(ReadIni(Ini(), QStringLiteral("MyOwnKey")), QStringLiteral("kept"));
    QVERIFY(QFile::exists(AppFolder() + QStringLiteral("/profiles/__Last.ini")));
}

void TestFormMain::languageSwitchRetitles()
{
    TFormMain w;
    // The switch is made by display name on a window that is already open, and every caption
    // follows it.
    QVERIFY(SwitchLanguage(QStringLiteral("Deutsch")));
    QCOMPARE(w.Action(QStringLiteral("actConvert"))->text(), QStringLiteral("Markierte Dateien konvertieren"));
    QCOMPARE(w.findChild<QMenu*>(QStringLiteral("mnuFile"))->title(), QStringLiteral("Datei"));
    // The grid header shows the column name with a leading space.
    QCOMPARE(w.FileList().headerData(colFileName, Qt::Horizontal).toString(), QLatin1Char(' ') + AppStrings.Main.colFile);
    QCOMPARE(w.Action(QStringLiteral("actColDirectoryVisible"))->text(), AppStrings.Main.colDirectory);
    QCOMPARE(w.findChild<QToolButton*>(QStringLiteral("btnConvert"))->text(), AppStrings.Main.btnConvert);
    QCOMPARE(w.findChild<QComboBox*>(QStringLiteral("cbOutputExists"))->itemText(0),
             AppStrings.Main.cbOutputExists_Rename);
    // Proves the German strings really were loaded, so the comparison above is not just English
    // against English.
    QVERIFY(AppStrings.Main.cbOutputExists_Rename != QLatin1String("Rename file"));
}

void TestFormMain::argumentsAreAdded()
{
    // Arguments mix a media file, a .lst file whose lines are paths, a path that does not exist
    // and a folder.
    QTemporaryDir dir;
    QFile::copy(m_clip, dir.filePath(QStringLiteral("x.mp4")));
    WriteBytes(dir.filePath(QStringLiteral("list.lst")), m_clipHd.toUtf8() + "\r\n");
    TFormMain w({m_clip, dir.filePath(QStringLiteral("list.lst")), QStringLiteral("/no/such/file.mp4"), dir.path()});
    // The missing path adds nothing, the list brings in wide.mkv, and the folder contributes x.mp4
    // last; only the three media files become rows.
    QCOMPARE(Names(w.FileList()), (QStringList{"clip.mp4", "wide.mkv", "x.mp4"}));
    // Waits up to 30 s for the analyses of the added files to finish; true means the analyser is
    // idle.
    QVERIFY(w.Analyser().WaitForIdle(30000));
    QCOMPARE(Text(w.FileList(), 0, colDuration), QStringLiteral("00:00:01"));
}

void TestFormMain::addedFilesShowTextsAndFooter()
{
    TFormMain w;
    // Set after the window is built, so it applies to the files added next.
    AppParams.FileAnalysis = faQuick;
    TFileList& list = w.FileList();
    QVERIFY(list.AddToList(m_clip));
    QVERIFY(list.AddToList(m_clipHd));
    // The rows are there at once; the analysis follows.
    QCOMPARE(list.rowCount(), 2);
    // Each row shows "Ready" before its analysis is in.
    QCOMPARE(Text(list, 0, colStatus), QStringLiteral("Ready"));
    QVERIFY(w.Analyser().WaitForIdle(30000));
    // Results come back from the analysis thread as queued events, and this delivers them to the
    // rows.
    QApplication::processEvents();
    QCOMPARE(Text(list, 0, colFileName), QStringLiteral("clip.mp4"));
    QCOMPARE(Text(list, 0, colDuration), QStringLiteral("00:00:01"));
    QCOMPARE(list.Cell(0, colVideoResolution).toString(), QStringLiteral("320 x 240"));
    QCOMPARE(list.Cell(1, colVideoResolution).toString(), QStringLiteral("640 x 360"));
    QVERIFY(list.Cell(0, colAudio).toString().startsWith(QLatin1String("AAC")));
    QVERIFY(list.Cell(1, colAudio).toString().isEmpty());
    // The No footer counts the rows and the active footer counts the checked ones; both are 2
    // here.
    QCOMPARE(list.Footer(colNo), QStringLiteral("2"));
    QCOMPARE(list.Footer(colActive), QStringLiteral("2"));
    // The duration footer is the sum of both stored durations, rounded and formatted. QTRY allows
    // for it being updated after the per-row results.
    const double ms = list.Cell(0, colDuration).toDouble() + list.Cell(1, colDuration).toDouble();
    QVERIFY(ms > 0);
    QTRY_COMPARE(list.Footer(colDuration), MsToTimeStrSec(Round(ms)));
    QVERIFY(list.Footer(colSize).endsWith(QLatin1String(" KB")));
    QVERIFY(w.Action(QStringLiteral("actConvert"))->isEnabled());
    QVERIFY(w.findChild<QToolButton*>(QStringLiteral("btnConvert"))->isEnabled());

    // Selecting a row lists its audio tracks once its analysis (off the window thread) is done.
    auto* tracks = w.findChild<QComboBox*>(QStringLiteral("cbAudioTrackNo"));
    QVERIFY(tracks);
    w.Grid()->SelectRow(1); // no audio
    w.Grid()->SelectRow(0); // the newest selection wins
    // The clip with one AAC track gives two entries, the track being the second.
    QTRY_COMPARE(tracks->count(), 2);
    QVERIFY(tracks->itemText(1).startsWith(QLatin1String("1: AAC")));
}

void TestFormMain::dropsFilesFolderAndList()
{
    // A folder with a subfolder and a text file, a .lst naming one more clip, and a loose file.
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("folder/sub")));
    QFile::copy(m_clip, dir.filePath(QStringLiteral("folder/f1.mp4")));
    QFile::copy(m_clip, dir.filePath(QStringLiteral("folder/sub/f2.mp4")));
    WriteBytes(dir.filePath(QStringLiteral("folder/notes.txt")), "x");
    QFile::copy(m_clip, dir.filePath(QStringLiteral("listed.mp4")));
    WriteBytes(dir.filePath(QStringLiteral("my.lst")), dir.filePath(QStringLiteral("listed.mp4")).toUtf8() + "\r\n");
    QFile::copy(m_clipHd, dir.filePath(QStringLiteral("alone.mkv")));

    TFormMain w;
    // With no analysis asked for, the duration cells stay empty.
    AppParams.FileAnalysis = faNone;
    Drop(&w, {dir.filePath(QStringLiteral("my.lst")), dir.filePath(QStringLiteral("folder")),
              dir.filePath(QStringLiteral("alone.mkv"))});
    // The rows come out in name order rather than drop order. The subfolder's file is included,
    // notes.txt is not, and the list brings in listed.mp4.
    QCOMPARE(Names(w.FileList()), (QStringList{"alone.mkv", "f1.mp4", "f2.mp4", "listed.mp4"}));
    // Row numbers start at 1.
    QCOMPARE(Text(w.FileList(), 3, colNo), QStringLiteral("4"));
    QCOMPARE(w.FileList().Footer(colNo), QStringLiteral("4"));
    QCOMPARE(w.FileList().Footer(colActive), QStringLiteral("4"));
    QVERIFY(Text(w.FileList(), 0, colDuration).isEmpty()); // no analysis asked for

    // An unreadable list is reported, not fatal.
    const QString locked = dir.filePath(QStringLiteral("locked.lst"));
    WriteBytes(locked, "x");
    // Removing every permission makes the file unreadable, except for a user such as root who can
    // still open it; in that case the check below is skipped.
    QFile::setPermissions(locked, {});
    if (!QFile(locked).open(QIODevice::ReadOnly)) {
        // Answers the message box that reports the unreadable list.
        Ask::QueueAnswer(int(QMessageBox::Ok));
        Drop(&w, {locked});
        // Exactly one question was asked, and no row was added.
        QCOMPARE(Ask::AskedLog().size(), 1);
        QCOMPARE(w.FileList().rowCount(), 4);
    }
}

void TestFormMain::addFilesDialog()
{
    TFormMain w;
    AppParams.FileAnalysis = faNone;
    // The queued list is what the add-files dialog returns; the files are added in that order,
    // wide first.
    Ask::QueueAnswer(QStringList{m_clipHd, m_clip});
    w.Action(QStringLiteral("actAddFiles"))->trigger();
    QCOMPARE(Names(w.FileList()), (QStringList{"wide.mkv", "clip.mp4"}));
    // The next dialog starts in the folder of the files just picked.
    QCOMPARE(w.InitialFolder(), QFileInfo(m_clip).absolutePath());

    Ask::QueueAnswer(QString()); // cancelled
    // An empty folder answer adds nothing.
    w.Action(QStringLiteral("actAddFolder"))->trigger();
    QCOMPARE(w.FileList().rowCount(), 2);
}

void TestFormMain::columnMenuHidesAndShows()
{
    TFormMain w;
    QTableView* ng = w.Grid()->View();
    auto* menu = w.findChild<QMenu*>(QStringLiteral("popColumns"));
    QVERIFY(menu);
    QAction* colNoAction = w.Action(QStringLiteral("actColNoVisible"));
    QVERIFY(menu->actions().contains(colNoAction));
    // The 27 column actions are grouped by separators inside the popup.
    QCOMPARE(menu->actions().size(), 27 + 3); // four groups, three separators
    QVERIFY(!ng->isColumnHidden(colNo));

    // Triggering the action toggles the column's visibility.
    colNoAction->trigger();
    QVERIFY(ng->isColumnHidden(colNo));
    colNoAction->setChecked(true); // the menu sets the marks from the columns when it opens
    // Emitting aboutToShow runs the same resync that opening the menu would, setting each mark
    // from the column's actual state.
    emit menu->aboutToShow();
    QVERIFY(!colNoAction->isChecked());

    colNoAction->trigger();
    QVERIFY(!ng->isColumnHidden(colNo));
    QVERIFY(colNoAction->isChecked());

    // A hidden column that is shown again keeps its width.
    ng->setColumnWidth(colVideo, 133);
    w.Action(QStringLiteral("actColVideoVisible"))->trigger();
    // While hidden, the column keeps its last width in the layout, so showing it again restores
    // 133.
    QCOMPARE(w.GridLayout().Columns[colVideo].Width, 133);
    w.Action(QStringLiteral("actColVideoVisible"))->trigger();
    QCOMPARE(ng->columnWidth(colVideo), 133);
}

void TestFormMain::checkMarkCommandsAndStates()
{
    QTemporaryDir dir;
    TFormMain w;
    AppParams.FileAnalysis = faNone;
    const auto enabled = [&w](const char* name) { return w.Action(QString::fromLatin1(name))->isEnabled(); };

    // Empty list: the list commands are off and "Open directory" names nothing.
    w.InitControls();
    for (const char* name : {"actConvert", "actSaveBat", "actSaveFileList", "actClearFileList", "actRemoveChecked",
                             "actCheckAll", "actUncheckAll", "actInvertSelection", "actShowHideFileInfo",
                             "actExploreDirectory"})
        QVERIFY2(!enabled(name), name);
    QVERIFY(!w.findChild<QToolButton*>(QStringLiteral("btnConvert"))->isEnabled());

    QStringList files;
    // Four copies of the same clip; added files start checked, which is why Check all is off.
    for (const char* n : {"r1.mp4", "r2.mp4", "r3.mp4", "r4.mp4"}) {
        files << dir.filePath(QString::fromLatin1(n));
        QFile::copy(m_clip, files.last());
        QVERIFY(w.FileList().AddToList(files.last()));
    }
    // Lets the queued state updates reach the actions.
    QApplication::processEvents();
    QVERIFY(enabled("actConvert"));
    QVERIFY(!enabled("actCheckAll")); // all checked
    QVERIFY(enabled("actUncheckAll"));

    // Selects row 1, then adds row 2 to the selection as a whole row.
    w.Grid()->SelectRow(1);
    w.Grid()->View()->selectionModel()->select(w.FileList().index(2, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    w.InitControls();
    // Names the folder of the selected files.
    QCOMPARE(w.Action(QStringLiteral("actExploreDirectory"))->text(),
             QStringLiteral("Open directory \"%1\"").arg(dir.path()));
    QVERIFY(enabled("actUncheckSelected"));
    QVERIFY(!enabled("actCheckSelected"));

    // Only the two selected rows, 1 and 2, are unchecked; rows 0 and 3 stay checked, so the active
    // footer shows 2.
    w.Action(QStringLiteral("actUncheckSelected"))->trigger();
    QApplication::processEvents();
    QCOMPARE(w.FileList().IsChecked(0), true);
    QCOMPARE(w.FileList().IsChecked(1), false);
    QCOMPARE(w.FileList().IsChecked(2), false);
    QCOMPARE(w.FileList().IsChecked(3), true);
    QVERIFY(enabled("actCheckSelected"));
    QVERIFY(!enabled("actUncheckSelected"));
    QVERIFY(enabled("actCheckAll"));
    QCOMPARE(w.FileList().Footer(colActive), QStringLiteral("2"));

    // Inverting leaves rows 1 and 2 checked, and removing the checked rows leaves r1 and r4, both
    // unchecked.
    w.Action(QStringLiteral("actInvertSelection"))->trigger();
    w.Action(QStringLiteral("actRemoveChecked"))->trigger();
    QApplication::processEvents();
    QCOMPARE(Names(w.FileList()), (QStringList{"r1.mp4", "r4.mp4"}));
    // Rows are renumbered after a removal, so r4 is now number 2.
    QCOMPARE(Text(w.FileList(), 1, colNo), QStringLiteral("2"));
    QVERIFY(!enabled("actConvert")); // the two left are unchecked
    QVERIFY(!enabled("actRemoveChecked"));

    w.Action(QStringLiteral("actCheckAll"))->trigger();
    QApplication::processEvents();
    QVERIFY(enabled("actConvert"));

    // A conversion's lock keeps every command off until it ends.
    w.DisableAll();
    QVERIFY(!enabled("actConvert"));
    QVERIFY(!enabled("actAddFiles"));
    QVERIFY(!w.Grid()->View()->isEnabled());
    w.EnableAll();
    QVERIFY(enabled("actConvert"));
    QVERIFY(enabled("actAddFiles"));
    // Esc stays off because the fresh settings do not turn it on.
    QVERIFY(!enabled("actEsc"));

    w.Action(QStringLiteral("actClearFileList"))->trigger();
    QApplication::processEvents();
    QCOMPARE(w.FileList().rowCount(), 0);
    QVERIFY(!enabled("actConvert"));
    // With no rows the No footer is empty rather than "0".
    QVERIFY(w.FileList().Footer(colNo).isEmpty());
}

void TestFormMain::trayAndStayOnTop()
{
    TFormMain w;
    // Visibility checks need a window that is really shown and exposed.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // While the window is shown, the caption offers to minimise; the hidden window in the command
    // table offered to show instead.
    QCOMPARE(w.Action(QStringLiteral("actShowHideMainWindow"))->text(), QStringLiteral("Minimize to system tray"));
    w.Action(QStringLiteral("actStayOnTop"))->trigger();
    // The state, the window flag, the action's mark and the tool button's mark all move together.
    QVERIFY(w.StayOnTop());
    QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(w.Action(QStringLiteral("actStayOnTop"))->isChecked());
    QVERIFY(w.findChild<QToolButton*>(QStringLiteral("btnStayOnTop"))->isChecked());
    w.Action(QStringLiteral("actStayOnTop"))->trigger();
    QVERIFY(!w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Changing window flags hides a Qt widget, so the window has to be shown again, and here it
    // is.
    QVERIFY(w.isVisible());

    w.Action(QStringLiteral("actMinimizeToTray"))->trigger();
    // What minimise-to-tray does depends on whether the platform has a tray.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        QVERIFY(!w.isVisible());
        QCOMPARE(w.Action(QStringLiteral("actShowHideMainWindow"))->text(), QStringLiteral("Show main window"));
        w.Action(QStringLiteral("actShowHideMainWindow"))->trigger();
        QVERIFY(w.isVisible());
    } else {
        // No tray to come back from: the window is minimised, never hidden.
        QVERIFY(w.isVisible());
        // Minimising can complete after the trigger returns, so the check is retried.
        QTRY_VERIFY(w.isMinimized());
    }
}

void TestFormMain::clearWhileAnalysing()
{
    QTemporaryDir dir;
    // 200 files, so that many analyses are still queued when the list is cleared.
    MakeCopies(dir.path(), 200);
    TFormMain w;
    AppParams.FileAnalysis = faQuick;
    // The queued answer is the folder the add-folder dialog returns.
    Ask::QueueAnswer(dir.path());
    w.Action(QStringLiteral("actAddFolder"))->trigger();
    QCOMPARE(w.FileList().rowCount(), 200);
    // Proves the analyses were still pending when the clear came.
    QVERIFY(w.Analyser().Pending() > 0);
    w.Action(QStringLiteral("actClearFileList"))->trigger();
    QCOMPARE(w.FileList().rowCount(), 0);

    // Late results for the cleared rows must not land on the rows added next.
    QVERIFY(w.FileList().AddToList(dir.filePath(QStringLiteral("c001.mp4"))));
    QVERIFY(w.Analyser().WaitForIdle(60000));
    // Gives any late queued results time to arrive before the checks.
    QTest::qWait(200);
    QCOMPARE(w.FileList().rowCount(), 1);
    QCOMPARE(w.FileList().Cell(0, colVideoResolution).toString(), QStringLiteral("320 x 240"));
    QCOMPARE(w.FileList().Footer(colNo), QStringLiteral("1"));
}

void TestFormMain::removeWhileAnalysingKeepsRowsRight()
{
    QTemporaryDir dir;
    MakeCopies(dir.path(), 60);
    TFormMain w;
    AppParams.FileAnalysis = faQuick;
    // Adds the folder the same way a drop would, without sending drag events.
    w.AddDroppedPaths({dir.path()});
    // Uncheck every third row, remove the rest and sort, all while the analyses run.
    for (int r = 0; r < w.FileList().rowCount(); r += 3)
        w.FileList().SetChecked(r, false);
    w.Action(QStringLiteral("actRemoveChecked"))->trigger();
    // Sorting descending moves every remaining row while its analysis is still running.
    w.FileList().sort(colFileName, Qt::DescendingOrder);
    QCOMPARE(w.FileList().rowCount(), 20);
    QVERIFY(w.Analyser().WaitForIdle(60000));
    QApplication::processEvents();
    // Every row's resolution must match its own extension (.mkv is 640 x 360, .mp4 is 320 x 240),
    // so no result has landed on the wrong row after the remove and the sort.
    for (int r = 0; r < w.FileList().rowCount(); ++r) {
        const bool wide = w.FileList().GetNgShortFileName(r).endsWith(QLatin1String(".mkv"));
        QCOMPARE(w.FileList().Cell(r, colVideoResolution).toString(),
                 wide ? QStringLiteral("640 x 360") : QStringLiteral("320 x 240"));
    }
}

void TestFormMain::sigtermClosesLikeTheCloseButton_data()
{
    // Each row sends a different signal; all three must end the program the way the close button
    // does.
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestFormMain::sigtermClosesLikeTheCloseButton()
{
    QFETCH(int, signalNumber);
    // The program in a folder of its own: its settings file and profiles go there.
    const QString exe = AppFolder() + QStringLiteral("/corvana");
    // The built program next to the test binary is copied into the program folder, so it takes
    // that folder as its own.
    QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/corvana"), exe));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program start without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    // The two clips are passed as arguments, so their analyses start at launch.
    p.start(exe, {m_clip, m_clipHd});
    QVERIFY(p.waitForStarted());
    // Waits up to 10 s for the profiles folder, which appears once start-up has run.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(AppFolder() + QStringLiteral("/profiles")), 10000);
    QTest::qWait(1000); // the analyses of both files may still run: the close must not wait for them
    ::kill(pid_t(p.processId()), signalNumber);
    // The program has to exit within 5 s of the signal, with a normal exit and code 0 rather than
    // being killed by the signal.
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(QFile::exists(Ini()));
    // The default width shows that the settings were written by the close.
    QCOMPARE(ReadIni(Ini(), QStringLiteral("Width")), QStringLiteral("934"));
    QVERIFY(QFile::exists(AppFolder() + QStringLiteral("/profiles/__Last.ini")));
}

QTEST_MAIN(TestFormMain)
#include "test_ui_formmain.moc"
