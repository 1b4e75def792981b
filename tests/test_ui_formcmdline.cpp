// The command-line preview window (placeholders without a selection, the selected file's path, two passes,
// the newest selection winning) and "Save BAT file..." (batch file or shell script by the chosen name or filter).

#include "core/appparams.h"
#include "core/notifier.h"
#include "filelist/filelist.h"
#include "lang/appstrings.h"
#include "testsupport.h"
#include "ui/formcmdline.h"
#include "ui/uiutil.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

using namespace crvn;
using namespace crvn::test;

namespace {

const QString kBatFilter = QStringLiteral("Batch files (*.BAT) (*.bat)");
const QString kShFilter = QStringLiteral("Shell scripts (*.sh)");

} // namespace

class TestFormCmdLine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void window();
    void noSelection();
    void selectedFile();
    void twoPassShowsPathOnce();
    void newestSelectionWins();
    void toolSearchOffTheWindowThread();
    void saveBat_data();
    void saveBat();
    void saveBatCancelledOrFailing();
    void saveBatOutlivesQuit();

private:
    bool Shown(TFormCmdLine& w, const EncoderSettings& es, const QString& file);

    QTemporaryDir m_dir;
    QString m_clipA;
    QString m_clipB;
    TQuietNotifier m_notes;
};

void TestFormCmdLine::initTestCase()
{
    QVERIFY(!FFmpegPath().isEmpty());
    SetAppDirOverride(test::ProgramFolder(m_dir.path()));
    m_clipA = m_dir.filePath(QStringLiteral("clip a.mp4"));
    m_clipB = m_dir.filePath(QStringLiteral("clip 'b'.mp4"));
    QVERIFY(MakeClip(m_clipA, {"-c:v", "mpeg4", "-c:a", "aac"}));
    QVERIFY(QFile::copy(m_clipA, m_clipB));
    SetNotifier(&m_notes);
}

void TestFormCmdLine::cleanupTestCase()
{
    SetNotifier(nullptr);
}

void TestFormCmdLine::init()
{
    InitAppParams(AppParams);
    AppParams.ffmpeg = FFmpegPath();
    LocateMediaInfoDll(AppParams);
    AppStrings.SetEN();
    Ask::ClearAnswers();
    m_notes.Messages.clear();
}

bool TestFormCmdLine::Shown(TFormCmdLine& w, const EncoderSettings& es, const QString& file)
{
    QSignalSpy spy(&w, &TFormCmdLine::textShown);
    w.ShowCommandLine(es, file);
    return spy.count() > 0 || spy.wait(30000);
}

void TestFormCmdLine::window()
{
    TFormCmdLine w;
    QCOMPARE(w.windowTitle(), QStringLiteral("FFmpeg command-line parameters"));
    QCOMPARE(w.minimumSize(), QSize(500, 150));
    QVERIFY(w.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!w.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    auto* me = w.findChild<QPlainTextEdit*>("me");
    QVERIFY(me);
    QVERIFY(me->isReadOnly());
    QCOMPARE(me->frameShape(), QFrame::NoFrame);
    QCOMPARE(me->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(me->palette().color(QPalette::Base), QColor(254, 247, 224));
    const QFontMetrics fm(me->font());
    QCOMPARE(fm.horizontalAdvance(QStringLiteral("iiiiii")), fm.horizontalAdvance(QStringLiteral("MMMMMM")));

    // A language switch re-titles it.
    AppStrings.Main.CommandLineInfo = QStringLiteral("Parameter");
    w.SetLang();
    QCOMPARE(w.windowTitle(), QStringLiteral("Parameter"));

    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(me, Qt::Key_Escape);
    QTRY_VERIFY(!w.isVisible());
}

void TestFormCmdLine::noSelection()
{
    TFormCmdLine w;
    EncoderSettings es;
    QVERIFY(Shown(w, es, QString()));
    QVERIFY(w.isVisible());
    QCOMPARE(w.Text(), QStringLiteral("-y -i <input_file> -c:v libxvid -b:v 800k -r 0.000 -c:a libmp3lame -b:a 96k "
                                      "-async 1 <output_file>"));
}

void TestFormCmdLine::selectedFile()
{
    TFormCmdLine w;
    EncoderSettings es;
    QVERIFY(Shown(w, es, m_clipA));
    QVERIFY(w.isVisible());
    const QString text = w.Text();
    QVERIFY2(text.startsWith(QStringLiteral("-y -i \"%1\" -c:v libxvid ").arg(m_clipA)), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral(" -r 25.000 ")), qPrintable(text));
    QVERIFY(text.endsWith(QStringLiteral(" <output_file>")));
    QVERIFY(!text.contains(QStringLiteral("<input_file>")));
}

void TestFormCmdLine::twoPassShowsPathOnce()
{
    TFormCmdLine w;
    EncoderSettings es;
    es.chAviVideo2Pass = true;
    QVERIFY(Shown(w, es, m_clipA));
    const QStringList lines = w.Text().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith(QStringLiteral("-y -i \"%1\"").arg(m_clipA)));
    QVERIFY(lines[0].contains(QStringLiteral(" -pass 1 ")));
    QCOMPARE(lines[1], QString());
    QVERIFY(lines[2].startsWith(QStringLiteral("-y -i <input_file> ")));
    QVERIFY(lines[2].contains(QStringLiteral(" -pass 2 ")));
    QVERIFY(lines[0].endsWith(QStringLiteral("<output_file>")) && lines[2].endsWith(QStringLiteral("<output_file>")));
}

void TestFormCmdLine::newestSelectionWins()
{
    TFormCmdLine w;
    EncoderSettings es;
    QSignalSpy spy(&w, &TFormCmdLine::textShown);
    w.ShowCommandLine(es, m_clipA);
    w.ShowCommandLine(es, m_clipB);
    w.ShowCommandLine(es, m_clipA);
    w.ShowCommandLine(es, m_clipB);
    QTRY_VERIFY_WITH_TIMEOUT(!w.Busy(), 30000);
    QCOMPARE(spy.count(), 1);
    QVERIFY(w.Text().startsWith(QStringLiteral("-y -i \"%1\"").arg(m_clipB)));

    // Deselecting while a file is analysed shows the placeholders, and the analysis does not overwrite them.
    w.ShowCommandLine(es, m_clipA);
    w.ShowCommandLine(es, QString());
    QTRY_VERIFY_WITH_TIMEOUT(!w.Busy(), 30000);
    QTest::qWait(50);
    QVERIFY(w.Text().startsWith(QStringLiteral("-y -i <input_file> ")));
}

void TestFormCmdLine::toolSearchOffTheWindowThread()
{
    // With no FFmpeg at hand the search for a shared copy walks the folders around the program; it runs with
    // the file's analysis, off the window thread.
    QTemporaryDir root;
    bool released = false;
    {
        TToolSearchGate gate(root.path());
        TFormCmdLine w;
        QSignalSpy spy(&w, &TFormCmdLine::textShown);
        w.ShowCommandLine(EncoderSettings{}, m_clipA);
        released = gate.Release();
        QVERIFY(spy.count() > 0 || spy.wait(30000));
    }
    QVERIFY(released);
}

void TestFormCmdLine::saveBat_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");
    QTest::newRow("bat filter adds .bat") << "export" << kBatFilter << "export.bat";
    QTest::newRow("sh filter adds .sh") << "export" << kShFilter << "export.sh";
    QTest::newRow("the name's .bat decides") << "run.BAT" << kShFilter << "run.BAT";
    QTest::newRow("the name's .sh decides") << "run.sh" << kBatFilter << "run.sh";
    QTest::newRow("another extension keeps it") << "run.cmd" << kShFilter << "run.cmd.sh";
}

void TestFormCmdLine::saveBat()
{
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    const QString dir = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(dir));
    TFileList list;
    QVERIFY(list.AddToList(m_clipA));
    QVERIFY(list.AddToList(m_clipB));
    EncoderSettings es;
    QWidget parent;
    const QString status = list.Status(0);
    Ask::QueueAnswer(QVariantList{dir + QLatin1Char('/') + typed, filter});
    // The window thread keeps running while the files are analysed; the window is locked meanwhile.
    int ticks = 0;
    bool lockedWhileRunning = false;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&] {
        ++ticks;
        lockedWhileRunning = lockedWhileRunning || !parent.isEnabled();
    });
    timer.start(10);
    const QString result = SaveBatFile(&parent, list, es, dir);
    timer.stop();
    QVERIFY(ticks > 0);
    QVERIFY(lockedWhileRunning);
    QCOMPARE(Ask::AskedLog(), QStringList{QStringLiteral("Save: Save BAT file...")});
    QCOMPARE(result, dir + QLatin1Char('/') + written);
    QVERIFY(parent.isEnabled());
    QCOMPARE(m_notes.Messages, QStringList());
    const QString text = QString::fromUtf8(ReadBytes(result));
    const bool shell = written.endsWith(QLatin1String(".sh"));
    if (shell) {
        QVERIFY(text.startsWith(QStringLiteral("#!/bin/sh\n")));
        QVERIFY(!text.contains(QLatin1Char('\r')));
        QVERIFY(QFileInfo(result).isExecutable());
        QVERIFY(text.contains(QStringLiteral("'%1'").arg(QString(m_clipB).replace("'", "'\\''"))));
    } else {
        QVERIFY(text.startsWith(QStringLiteral("@echo off\r\nset ffmpeg=\"%1\"\r\n").arg(AppParams.ffmpeg)));
        QVERIFY(text.endsWith(QStringLiteral("\r\n\r\npause\r\n")));
        QCOMPARE(text.count(QStringLiteral("%ffmpeg% -y -i ")), 2);
    }
    // Nothing was converted and the list's status column is untouched.
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("clip a.avi"))));
    QCOMPARE(list.Status(0), status);
}

void TestFormCmdLine::saveBatCancelledOrFailing()
{
    TFileList list;
    QVERIFY(list.AddToList(m_clipA));
    EncoderSettings es;
    const QString target = m_dir.filePath(QStringLiteral("never.bat"));

    Ask::QueueAnswer(QString());
    QCOMPARE(SaveBatFile(nullptr, list, es), QString());

    // No FFmpeg: the user is told and no file is written.
    AppParams.ffmpeg = m_dir.filePath(QStringLiteral("no-ffmpeg"));
    SetAppDirOverride(m_dir.filePath(QStringLiteral("nowhere")));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", "/nonexistent");
    Ask::QueueAnswer(target);
    const QString result = SaveBatFile(nullptr, list, es);
    qputenv("PATH", path);
    SetAppDirOverride(test::ProgramFolder(m_dir.path()));
    QCOMPARE(result, QString());
    QCOMPARE(m_notes.Messages.size(), 1);
    QVERIFY(!QFileInfo::exists(target));

    // An unwritable target is reported through a message box.
    AppParams.ffmpeg = FFmpegPath();
    Ask::ClearAnswers();
    Ask::QueueAnswer(m_dir.filePath(QStringLiteral("no/such/folder/x.bat")));
    Ask::QueueAnswer(int(QMessageBox::Ok));
    QCOMPARE(SaveBatFile(nullptr, list, es), QString());
    QCOMPARE(Ask::AskedLog().size(), 2);
    QVERIFY(Ask::AskedLog().at(1).startsWith(QStringLiteral("Message: ")));
}

void TestFormCmdLine::saveBatOutlivesQuit()
{
    // The program quitting while the export runs (the main window closed through the window manager) ends
    // every event loop, the export's own included; the export still uses the caller's list, so it must have
    // ended before SaveBatFile returns.
    TFileList list;
    for (int i = 0; i < 3; ++i) {
        const QString copy = m_dir.filePath(QStringLiteral("quit %1.mp4").arg(i));
        QVERIFY(QFile::exists(copy) || QFile::copy(m_clipA, copy));
        QVERIFY(list.AddToList(copy));
    }
    EncoderSettings es;
    const QString target = m_dir.filePath(QStringLiteral("quit.bat"));
    QFile::remove(target);
    Ask::QueueAnswer(target);
    QTimer::singleShot(50, qApp, [] { QCoreApplication::exit(0); });
    const QString result = SaveBatFile(nullptr, list, es);
    // Written whole before the return (an export still running would write the file only later) ...
    QCOMPARE(result, target);
    QVERIFY(QFileInfo::exists(target));
    // ... and its thread goes back to the pool moments after handing over the result.
    QTRY_COMPARE_WITH_TIMEOUT(QThreadPool::globalInstance()->activeThreadCount(), 0, 5000);
    // Leave the quit state behind: a run of the application's loop clears it for the tests that follow.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

QTEST_MAIN(TestFormCmdLine)
#include "test_ui_formcmdline.moc"
