// Converting from the window: the batch through TConversion with a small host around a file list, the real
// progress and errors windows offscreen, real FFmpeg on generated clips.

#include "batch/batch.h"
#include "core/appparams.h"
#include "core/notifier.h"
#include "encoder/conrun.h"
#include "filelist/filelist.h"
#include "settings/settingsfile.h"
#include "ui/conversion.h"
#include "ui/formerrors.h"
#include "ui/formprogress.h"
#include "ui/uiutil.h"

#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <functional>
#include <unistd.h>

using namespace crvn;
using namespace crvn::test;

namespace {

// The part of the main window a conversion needs; its close event does what the main window's does.
class THostWindow : public QWidget
{
public:
    // An unset callback accepts every close.
    std::function<bool()> OnClose; // false: the close is put off
protected:
    void closeEvent(QCloseEvent* e) override
    {
        // A false answer ignores the event, so the window stays open.
        if (OnClose && !OnClose())
            e->ignore();
        else
            e->accept();
    }
};

// Stands in for the main window during a batch. LockWindow calls are recorded in Locks and
// CloseApplication calls are counted in Closes, so tests can check their order and their number.
class TTestHost : public TConversionHost
{
public:
    THostWindow Window;
    // A child of Window that stands for the window's contents, which LockWindow disables.
    QWidget Panel{&Window};
    TFileList List;
    EncoderSettings Settings;
    QList<bool> Locks;
    int Closes = 0;
    // Must point at the running conversion before the window is closed or CloseApplication runs.
    // Run sets it.
    TConversion* Conversion = nullptr;

    TTestHost()
    {
        Window.setWindowTitle(QStringLiteral("Corvana 1.5  [64-bit]"));
        Window.resize(900, 700);
        // While a conversion runs, a close turns into an abort request and is refused. The
        // conversion is then expected to call CloseApplication, which closes the window for real.
        Window.OnClose = [this] {
            if (Conversion && Conversion->IsRunning()) {
                Conversion->AbortAndClose();
                return false;
            }
            return true;
        };
    }
    QWidget* HostWindow() override { return &Window; }
    TFileList& FileList() override { return List; }
    // Returns a copy of Settings on each call, so tests can change Settings between runs.
    EncoderSettings CurrentSettings() override { return Settings; }
    // As DisableAll does: the window's contents, not the window (its own windows would go with it).
    void LockWindow(bool locked) override
    {
        Locks << locked;
        Panel.setEnabled(!locked);
    }
    void CloseApplication() override
    {
        ++Closes;
        // What the main window's close does: the settings file with the progress window's section.
        TProgressSettings progress = Conversion->ProgressWindow().Settings();
        TSettingsBinding b;
        b.Progress = &progress;
        // The tests see this write through the file named by AppParams.IniName, which init sets
        // and removes before each test.
        SaveSettingsToIni(b);
        // OnClose is cleared first, so the close below is accepted instead of turning into another
        // abort.
        Window.OnClose = {};
        Window.close();
    }
};

// The state letter of a process ("T" when stopped).
QString ProcessState(std::uint32_t pid)
{
    // Returns an empty string when the process is gone or the file cannot be read.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QString s = QString::fromLatin1(stat.readAll());
    // The state field follows "pid (name) ". The search uses the last ')' because the name itself
    // may contain one. For example, "4711 (ffmpeg) T 1 ..." gives "T".
    return s.mid(s.lastIndexOf(QLatin1Char(')')) + 2, 1);
}

// Runs f on every tick while a batch runs (ticks only happen when the batch lets events through) and keeps
// the longest gap between ticks.
class TProbe : public QObject
{
public:
    // Ticking starts in the constructor, every 10 ms. The probe lives as long as Run's wait does,
    // and ticks only while that wait spins the event loop.
    explicit TProbe(std::function<void()> f) : m_f(std::move(f))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.elapsed();
            // The first tick has no earlier tick to measure a gap from.
            if (m_last >= 0)
                MaxGapMs = std::max(MaxGapMs, now - m_last);
            m_last = now;
            if (m_f)
                m_f();
        });
        m_clock.start();
        m_timer.start(10);
    }
    qint64 MaxGapMs = 0;

private:
    std::function<void()> m_f;
    QTimer m_timer;
    QElapsedTimer m_clock;
    // -1 marks that no tick has happened yet.
    qint64 m_last = -1;
};

template <class T> T* Child(QWidget& w, const char* name)
{
    // Looks controls up by object name. A missing name aborts the whole test program instead of
    // handing back a null pointer.
    T* c = w.findChild<T*>(QLatin1String(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

} // namespace

class TestUiConversion : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void statusesLabelsAndBar();
    void twoFailuresFillTheErrorsWindow();
    void abortDuringSecondFile();
    void closeAfterConversion_data();
    void closeAfterConversion();
    void afterConversionAction_data();
    void afterConversionAction();
    void earlyExitsLeaveTheWindowUsable_data();
    void earlyExitsLeaveTheWindowUsable();
    void closingTheMainWindowAborts_data();
    void closingTheMainWindowAborts();
    void closingTheProgressWindowAborts();
    void pauseResumeAbort_data();
    void pauseResumeAbort();
    void floodedOutputIsBatched();
    void paneAppendsAndStaysBounded();
    void barColourLevels();
    void estimateFromFakeClock();
    void estimateWithinAQuarter();
    void errorsWindowSaveClearEsc();
    void exportSaysWhenNoNameIsFree();

private:
    QString Copy(const QString& source, const QString& name);
    void Run(TTestHost& host, TConversion& conv, const std::function<void()>& probe = {}, qint64* maxGap = nullptr);

    QTemporaryDir m_tmp;
    QString m_short; // 1 s
    QString m_long;  // long enough to act while it converts
    TMessageBoxNotifier m_notifier;
};

void TestUiConversion::initTestCase()
{
    // Every test here runs the real FFmpeg, so without it the whole class is skipped.
    if (FFmpegPath().isEmpty())
        QSKIP("ffmpeg is not installed");
    QVERIFY(m_tmp.isValid());
    m_short = m_tmp.filePath(QStringLiteral("short.mp4"));
    m_long = m_tmp.filePath(QStringLiteral("long.mp4"));
    const QStringList codecs{QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-c:a"),
                             QStringLiteral("aac")};
    QVERIFY(MakeClip(m_short, codecs, 1.0));
    // The 30-second clip at 640x360 leaves time to sample, pause, abort or close while it
    // converts.
    QVERIFY(MakeClip(m_long, codecs, 30.0, 640, 360));
    QVERIFY(QDir().mkpath(m_tmp.filePath(QStringLiteral("systemp"))));
    // Temporary files are sent under m_tmp, which is removed with the test object.
    qputenv("TMPDIR", QFile::encodeName(m_tmp.filePath(QStringLiteral("systemp"))));
    SetNotifier(&m_notifier);
    // As the window program runs: waits for FFmpeg sleep with the events running.
    InstallWindowEventPump();
}

void TestUiConversion::cleanupTestCase()
{
    RemoveWindowEventPump();
}

// Each test starts from fresh parameters. File analysis is off, the settings file lives under
// m_tmp and is deleted, so existence checks only see writes from this test.
void TestUiConversion::init()
{
    InitAppParams(AppParams);
    AppParams.ffmpeg = FFmpegPath();
    AppParams.FileAnalysis = faNone;
    AppParams.ScrollProgressToBottom = true;
    AppParams.IniName = m_tmp.filePath(QStringLiteral("corvana.ini"));
    QFile::remove(AppParams.IniName);
    // Clears queued answers left over from an earlier test.
    Ask::ClearAnswers();
}

void TestUiConversion::cleanup()
{
    // After every test, aborts and failures must have left no child process and no running FFmpeg.
    QCOMPARE(LiveChildren(), 0);
    QCOMPARE(RunningProcessId(), 0u);
}

QString TestUiConversion::Copy(const QString& source, const QString& name)
{
    // The folder is named after the test function and data tag, so rows never share outputs.
    // cleanPath collapses the empty tag of tests without data: "statusesLabelsAndBar//a.mp4"
    // becomes "statusesLabelsAndBar/a.mp4".
    const QString path =
        QDir::cleanPath(m_tmp.filePath(QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('/') +
                                       QString::fromLatin1(QTest::currentDataTag()) + QLatin1Char('/') + name));
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QFile::copy does not overwrite an existing file, so any copy left from an earlier run is
    // removed first.
    QFile::remove(path);
    if (!QFile::copy(source, path))
        qFatal("cannot copy the clip");
    return path;
}

void TestUiConversion::Run(TTestHost& host, TConversion& conv, const std::function<void()>& probe, qint64* maxGap)
{
    // Must be set before Start, so that a close during the run reaches this conversion.
    host.Conversion = &conv;
    TProbe p(probe);
    QSignalSpy finished(&conv, &TConversion::Finished);
    conv.Start();
    QVERIFY(conv.IsRunning());
    // Waits up to three minutes for both the Finished signal and the end of IsRunning. The wait
    // spins the event loop, which is what drives the probe's ticks.
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty() && !conv.IsRunning(), 180000);
    if (maxGap)
        *maxGap = p.MaxGapMs;
}

void TestUiConversion::statusesLabelsAndBar()
{
    TTestHost host;
    TConversion conv(host);
    // An empty second member, which afterConversionAction fills with the power-off command.
    conv.SetOptions(TBatchOptions{0, {}});
    const QString a = Copy(m_long, QStringLiteral("a.mp4"));
    const QString b = Copy(m_short, QStringLiteral("b clip.mp4"));
    QVERIFY(host.List.AddToList(a));
    QVERIFY(host.List.AddToList(b));
    TFormProgress& pw = conv.ProgressWindow();
    // Unchecked, so the progress window stays open for the checks after the batch.
    Child<QCheckBox>(pw, "chCloseAfterConversion")->setChecked(false);

    // What the windows show while the first file converts.
    QStringList seen;
    bool sampled = false;
    qint64 gap = 0;
    Run(
        host, conv,
        [&] {
            // Takes one sample only, once the first file's FFmpeg runs and the bar shows at least
            // 1 %. This ensures the values come from the middle of a conversion.
            if (sampled || !conv.Driver() || RunningProcessId() == 0 || Child<QProgressBar>(pw, "pbFile")->value() < 1)
                return;
            sampled = true;
            // Indices 0 to 9 in this order: two statuses, the abort button text, input label,
            // batch label, the two titles, progress window visible, panel enabled, and bar value.
            seen << host.List.Status(0) << host.List.Status(1) << Child<QPushButton>(pw, "btnAbort")->text()
                 << Child<QLabel>(pw, "lblInputFile")->text() << Child<QLabel>(pw, "lblBatch")->text()
                 << host.Window.windowTitle() << pw.windowTitle();
            seen << QString::number(pw.isVisible()) << QString::number(host.Panel.isEnabled())
                 << QString::number(Child<QProgressBar>(pw, "pbFile")->value());
        },
        &gap);
    qInfo("longest gap between 10 ms ticks: %lld ms", gap);
    QVERIFY(sampled);
    QCOMPARE(seen.value(0), QStringLiteral("Converting"));
    QCOMPARE(seen.value(1), QStringLiteral("Ready"));
    QCOMPARE(seen.value(2), QStringLiteral("Abort"));
    QCOMPARE(seen.value(3), a);
    QVERIFY2(seen.value(4).startsWith(QStringLiteral("File 1 of 2")), qPrintable(seen.value(4)));
    // While converting, the main window's title carries the batch percent in front of its usual
    // text.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d+% Corvana 1.5  \\[64-bit\\]$")).match(seen.value(5)).hasMatch(),
             qPrintable(seen.value(5)));
    QVERIFY2(seen.value(6).startsWith(QStringLiteral("Progress: ")), qPrintable(seen.value(6)));
    QCOMPARE(seen.value(7), QStringLiteral("1"));
    // The panel is disabled while the batch runs; the progress window itself stays usable.
    QCOMPARE(seen.value(8), QStringLiteral("0"));
    QVERIFY(seen.value(9).toInt() > 0);

    // After the batch.
    QCOMPARE(host.List.Status(0), QStringLiteral("Done"));
    QCOMPARE(host.List.Status(1), QStringLiteral("Done"));
    // Locked once at the start and unlocked once at the end, with nothing in between.
    QCOMPARE(host.Locks, (QList<bool>{true, false}));
    QVERIFY(host.Panel.isEnabled());
    QCOMPARE(host.Window.windowTitle(), QStringLiteral("Corvana 1.5  [64-bit]"));
    QCOMPARE(pw.windowTitle(), QStringLiteral("Conversion"));
    QVERIFY(pw.isVisible());
    QCOMPARE(Child<QPushButton>(pw, "btnAbort")->text(), QStringLiteral("Close"));
    QVERIFY(!Child<QPushButton>(pw, "btnPause")->isEnabled());
    QCOMPARE(Child<QLabel>(pw, "lblInputFile")->text(), b);
    // The output sits next to the input with the .avi extension, and the space in the name is
    // kept.
    QVERIFY(Child<QLabel>(pw, "lblOutputFile")->text().contains(QStringLiteral("b clip.avi")));
    QVERIFY(Child<QLabel>(pw, "lblStatus")->text().contains(QStringLiteral("<b>Done</b>")));
    QCOMPARE(Child<QProgressBar>(pw, "pbFile")->value(), 100);
    QVERIFY(Child<QProgressBar>(pw, "pbFile")->isVisible());
    QVERIFY(Child<QLabel>(pw, "lblBatch")->text().startsWith(QStringLiteral("File 2 of 2   100%")));
    QVERIFY(!Child<QPlainTextEdit>(pw, "me")->toPlainText().isEmpty());
    QVERIFY(!conv.ErrorsWindow().isVisible());
    QCOMPARE(pw.minimumSize(), QSize(600, 300));
    QVERIFY(pw.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

void TestUiConversion::twoFailuresFillTheErrorsWindow()
{
    TTestHost host;
    TConversion conv(host);
    conv.SetOptions(TBatchOptions{0, {}});
    // Set to close the program after the batch. The errors must stop that from happening.
    host.Settings.cbAfterConversion = 1;
    const QString bad1 = m_tmp.filePath(QStringLiteral("twoFailures/bad one.mp4"));
    const QString bad2 = m_tmp.filePath(QStringLiteral("twoFailures/bad two.mp4"));
    // Files that are not video, so FFmpeg fails on them. The good clip between them still
    // converts.
    WriteBytes(bad1, "not a video at all");
    WriteBytes(bad2, "nor is this");
    const QString good = Copy(m_short, QStringLiteral("good.mp4"));
    for (const QString& f : {bad1, good, bad2})
        QVERIFY(host.List.AddToList(f));
    Run(host, conv);
    QVERIFY(host.List.Status(0).startsWith(QStringLiteral("Error (")));
    QCOMPARE(host.List.Status(1), QStringLiteral("Done"));
    QVERIFY(host.List.Status(2).startsWith(QStringLiteral("Error (")));
    TFormErrors& ew = conv.ErrorsWindow();
    QVERIFY(ew.isVisible());
    QCOMPARE(ew.windowTitle(), QStringLiteral("Errors (2)"));
    const QString text = Child<QPlainTextEdit>(ew, "me")->toPlainText();
    QVERIFY(text.startsWith(QStringLiteral("Error # 1\n----------\n")));
    QVERIFY(text.contains(QStringLiteral("\nError # 2\n")));
    QVERIFY(text.contains(QStringLiteral("Input file: ") + bad1));
    QVERIFY(text.contains(QStringLiteral("Input file: ") + bad2));
    // One 69-hyphen rule for each of the two records.
    QCOMPARE(text.count(QString(69, QLatin1Char('-'))), 2);
    QCOMPARE(host.Closes, 0); // no after-conversion action after errors
    QCOMPARE(conv.ErrorCount(), 2);

    // The next batch empties the log and takes the plain caption back.
    host.List.SetChecked(0, false);
    host.List.SetChecked(2, false);
    host.Settings.cbAfterConversion = 0;
    host.Settings.cbOutputExists = 1;
    Run(host, conv);
    QCOMPARE(ew.windowTitle(), QStringLiteral("Errors"));
    QVERIFY(Child<QPlainTextEdit>(ew, "me")->toPlainText().isEmpty());
}

void TestUiConversion::abortDuringSecondFile()
{
    TTestHost host;
    TConversion conv(host);
    conv.SetOptions(TBatchOptions{0, {}});
    host.Settings.cbAfterConversion = 1;
    const QString one = Copy(m_short, QStringLiteral("one.mp4"));
    const QString two = Copy(m_long, QStringLiteral("two.mp4"));
    const QString three = Copy(m_short, QStringLiteral("three.mp4"));
    for (const QString& f : {one, two, three})
        QVERIFY(host.List.AddToList(f));
    TFormProgress& pw = conv.ProgressWindow();
    bool clicked = false;
    Run(host, conv, [&] {
        // Clicks only while the second file converts, with FFmpeg running and its frame count
        // known. The clicked flag limits this to one tick.
        if (!clicked && conv.Driver() && conv.Driver()->State().FileNo == 2 && RunningProcessId() != 0 &&
            conv.Driver()->State().ExpectedFrames > 0) {
            clicked = true;
            QTest::mouseClick(Child<QPushButton>(pw, "btnAbort"), Qt::LeftButton);
            // A second click sends nothing more.
            QTest::mouseClick(Child<QPushButton>(pw, "btnAbort"), Qt::LeftButton);
        }
    });
    QVERIFY(clicked);
    QCOMPARE(host.List.Status(0), QStringLiteral("Done"));
    QCOMPARE(host.List.Status(1), QStringLiteral("Aborted"));
    // The third file never starts: it stays Ready and gets no output, and no after-conversion
    // action follows the abort.
    QCOMPARE(host.List.Status(2), QStringLiteral("Ready"));
    QVERIFY(!QFileInfo::exists(QFileInfo(three).absolutePath() + QStringLiteral("/three.avi")));
    QCOMPARE(host.Closes, 0);
    QVERIFY(!conv.ErrorsWindow().isVisible());
    QCOMPARE(Child<QPushButton>(pw, "btnAbort")->text(), QStringLiteral("Close"));
    QVERIFY(host.Panel.isEnabled());
}

void TestUiConversion::closeAfterConversion_data()
{
    QTest::addColumn<bool>("closeAfter");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

void TestUiConversion::closeAfterConversion()
{
    QFETCH(bool, closeAfter);
    TTestHost host;
    TConversion conv(host);
    conv.SetOptions(TBatchOptions{0, {}});
    QVERIFY(host.List.AddToList(Copy(m_short, QStringLiteral("clip.mp4"))));
    TFormProgress& pw = conv.ProgressWindow();
    Child<QCheckBox>(pw, "chCloseAfterConversion")->setChecked(closeAfter);
    Run(host, conv);
    QCOMPARE(host.List.Status(0), QStringLiteral("Done"));
    // With the box checked, the progress window hides itself at the end of the batch.
    QCOMPARE(pw.isVisible(), !closeAfter);
    if (!closeAfter) {
        // Without a batch the button closes the window.
        QTest::mouseClick(Child<QPushButton>(pw, "btnAbort"), Qt::LeftButton);
        QVERIFY(!pw.isVisible());
    }
}

void TestUiConversion::afterConversionAction_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("powerOff");
    QTest::addColumn<int>("closes");
    // The action values: 0 does nothing, 1 closes the program, and 2 powers off, which also closes
    // the program once.
    QTest::newRow("nothing") << 0 << false << 0;
    QTest::newRow("close the program") << 1 << false << 1;
    QTest::newRow("power off") << 2 << true << 1;
}

void TestUiConversion::afterConversionAction()
{
    QFETCH(int, action);
    QFETCH(bool, powerOff);
    QFETCH(int, closes);
    TTestHost host;
    TConversion conv(host);
    const QString marker = m_tmp.filePath(QStringLiteral("poweroff-%1.txt").arg(action));
    // The power-off command is a shell line that writes a marker file. The test sees the power-off
    // only through that file.
    conv.SetOptions(TBatchOptions{
        0, {QStringLiteral("/bin/sh"), QStringLiteral("-c"), QStringLiteral("echo off > '%1'").arg(marker)}});
    host.Settings.cbAfterConversion = action;
    QVERIFY(host.List.AddToList(Copy(m_short, QStringLiteral("clip.mp4"))));
    Run(host, conv);
    QCOMPARE(host.List.Status(0), QStringLiteral("Done"));
    QCOMPARE(host.Closes, closes);
    if (powerOff)
        QTRY_VERIFY(QFileInfo::exists(marker));
    else
        QVERIFY(!QFileInfo::exists(marker));
    if (closes > 0)
        QVERIFY(QFile(AppParams.IniName).exists()); // the close saved the settings
}

void TestUiConversion::earlyExitsLeaveTheWindowUsable_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("message");
    // Each row causes a failure before any file converts. The message column is a text the single
    // question must contain; an empty message accepts any text.
    QTest::newRow("output folder") << "folder"
                                   << "Couldn't create directory";
    QTest::newRow("invalid typed value") << "bitrate"
                                         << "";
    QTest::newRow("FFmpeg cannot start") << "start"
                                         << "Cannot start";
    QTest::newRow("no FFmpeg") << "ffmpeg"
                               << "";
}

void TestUiConversion::earlyExitsLeaveTheWindowUsable()
{
    QFETCH(QString, what);
    QFETCH(QString, message);
    TTestHost host;
    TConversion conv(host);
    conv.SetOptions(TBatchOptions{0, {}});
    const QString clip = Copy(m_short, QStringLiteral("clip.mp4"));
    QVERIFY(host.List.AddToList(clip));
    QVERIFY(host.List.AddToList(Copy(m_short, QStringLiteral("clip2.mp4"))));
    // The first row is already Done and must keep that status; only the second row is to be
    // converted.
    host.List.SetStatus(0, QStringLiteral("Done"));
    const QByteArray path = qgetenv("PATH");
    if (what == QLatin1String("folder")) {
        // A plain file stands where a folder is needed, so the output folder below it cannot be
        // created.
        const QString blocker = m_tmp.filePath(QStringLiteral("early/a file"));
        WriteBytes(blocker, "x");
        host.Settings.rbOutDirIsInDir = false;
        host.Settings.edOutDir = blocker + QStringLiteral("/sub");
    } else if (what == QLatin1String("bitrate")) {
        host.Settings.cbAviVideoBitrate = QStringLiteral("fast");
    } else if (what == QLatin1String("start")) {
        // Looks like a program, but the system cannot run it.
        const QString fake = m_tmp.filePath(QStringLiteral("early/ffmpeg"));
        WriteBytes(fake, "#!/no/such/interpreter\n");
        QFile::setPermissions(fake, QFile::permissions(fake) | QFileDevice::ExeOwner);
        AppParams.ffmpeg = fake;
    } else if (what == QLatin1String("ffmpeg")) {
        AppParams.ffmpeg = m_tmp.filePath(QStringLiteral("no-ffmpeg-here"));
        AppParams.ToolsDir = m_tmp.filePath(QStringLiteral("no-tools"));
        // With an empty PATH and no tools folder, FFmpeg cannot be found anywhere.
        qputenv("PATH", "");
    }
    // One OK answer for the one message the early exit shows; the next check expects exactly one
    // question.
    Ask::QueueAnswer(int(QMessageBox::Ok));
    Run(host, conv);
    qputenv("PATH", path);
    QCOMPARE(Ask::AskedLog().size(), 1);
    if (!message.isEmpty())
        QVERIFY2(Ask::AskedLog().value(0).contains(message), qPrintable(Ask::AskedLog().value(0)));
    TFormProgress& pw = conv.ProgressWindow();
    QCOMPARE(Child<QPushButton>(pw, "btnAbort")->text(), QStringLiteral("Close"));
    QVERIFY(!Child<QPushButton>(pw, "btnPause")->isEnabled());
    QCOMPARE(host.Locks, (QList<bool>{true, false}));
    QVERIFY(host.Panel.isEnabled());
    QCOMPARE(host.List.Status(0), QStringLiteral("Done")); // what it read before
    QCOMPARE(host.List.Status(1), QStringLiteral("Ready"));
    QCOMPARE(host.Window.windowTitle(), QStringLiteral("Corvana 1.5  [64-bit]"));
    QVERIFY(!QFileInfo::exists(QFileInfo(clip).absolutePath() + QStringLiteral("/clip.avi")));
    // The window converts again once the fault is gone.
    AppParams.ffmpeg = FFmpegPath();
    host.Settings = EncoderSettings{};
    host.Locks.clear();
    Run(host, conv);
    QCOMPARE(host.List.Status(1), QStringLiteral("Done"));
    QCOMPARE(host.Locks, (QList<bool>{true, false}));
}

void TestUiConversion::closingTheMainWindowAborts_data()
{
    QTest::addColumn<bool>("bySignal");
    QTest::newRow("close button") << false;
    QTest::newRow("SIGTERM") << true;
}

void TestUiConversion::closingTheMainWindowAborts()
{
    QFETCH(bool, bySignal);
    TTestHost host;
    TConversion conv(host);
    conv.SetOptions(TBatchOptions{0, {}});
    if (bySignal)
        CloseOnTerminationSignal(&host.Window);
    host.Window.show();
    QVERIFY(host.List.AddToList(Copy(m_long, QStringLiteral("long.mp4"))));
    QVERIFY(host.List.AddToList(Copy(m_short, QStringLiteral("next.mp4"))));
    bool closed = false;
    Run(host, conv, [&] {
        if (!closed && conv.Driver() && RunningProcessId() != 0 && conv.Driver()->State().ExpectedFrames > 0) {
            closed = true;
            // Sends SIGTERM to this test process itself.
            if (bySignal)
                ::kill(::getpid(), SIGTERM);
            else
                host.Window.close();
        }
    });
    QVERIFY(closed);
    QCOMPARE(host.List.Status(0), QStringLiteral("Aborted"));
    QCOMPARE(host.List.Status(1), QStringLiteral("Ready"));
    // The vetoed close aborts the batch, and the conversion then closes the program exactly once,
    // saving the settings file.
    QCOMPARE(host.Closes, 1);
    QVERIFY(!host.Window.isVisible());
    QVERIFY(QFile(AppParams.IniName).exists());
    if (bySignal) {
        ::signal(SIGTERM, SIG_DFL);
        ::signal(SIGINT, SIG_DFL);
    }
}

void TestUiConversion::closingTheProgressWindowAborts()
{
    TTestHost host;
    TConversion conv(host);
    conv.SetOptions(TBatchOptions{0, {}});
    QVERIFY(host.List.AddToList(Copy(m_long, QStringLiteral("long.mp4"))));
    TFormProgress& pw = conv.ProgressWindow();
    bool closed = false;
    Run(host, conv, [&] {
        if (!closed && conv.Driver() && RunningProcessId() != 0 && conv.Driver()->State().ExpectedFrames > 0) {
            closed = true;
            // Closing the progress window aborts the batch but does not close the program.
            pw.close();
        }
    });
    QVERIFY(closed);
    QCOMPARE(host.List.Status(0), QStringLiteral("Aborted"));
    QVERIFY(!pw.isVisible());
    QCOMPARE(host.Closes, 0);
}

void TestUiConversion::pauseResumeAbort_data()
{
    QTest::addColumn<bool>("abortWhilePaused");
    QTest::newRow("resume") << false;
    QTest::newRow("abort while paused") << true;
}

void TestUiConversion::pauseResumeAbort()
{
    QFETCH(bool, abortWhilePaused);
    TTestHost host;
    TConversion conv(host);
    conv.SetOptions(TBatchOptions{0, {}});
    QVERIFY(host.List.AddToList(Copy(m_long, QStringLiteral("long.mp4"))));
    TFormProgress& pw = conv.ProgressWindow();
    QPushButton* pause = Child<QPushButton>(pw, "btnPause");
    enum { Waiting, Paused, Done } phase = Waiting;
    QElapsedTimer pausedFor;
    TBatchProgress atPause;
    QString stateWhilePaused;
    QString label;
    bool estimateStill = true;
    Run(host, conv, [&] {
        if (!conv.Driver())
            return;
        const std::uint32_t pid = RunningProcessId();
        // Pauses only once an estimate exists. RemainingMs stays -1 until then, as
        // estimateFromFakeClock checks.
        if (phase == Waiting && pid != 0 && conv.Progress().RemainingMs >= 0) {
            QTest::mouseClick(pause, Qt::LeftButton);
            phase = Paused;
            pausedFor.start();
            atPause = conv.Progress();
        } else if (phase == Paused && pausedFor.elapsed() > 1200) {
            stateWhilePaused = ProcessState(pid);
            label = pause->text();
            const TBatchProgress now = conv.Progress();
            // While paused, the remaining time and the percent must stay frozen, and the Paused
            // flag must be set.
            estimateStill = now.RemainingMs == atPause.RemainingMs && now.Percent == atPause.Percent && now.Paused;
            if (abortWhilePaused)
                QTest::mouseClick(Child<QPushButton>(pw, "btnAbort"), Qt::LeftButton);
            else
                QTest::mouseClick(pause, Qt::LeftButton);
            phase = Done;
        }
    });
    QCOMPARE(phase, Done);
    // "T" is the process state letter for stopped.
    QCOMPARE(stateWhilePaused, QStringLiteral("T"));
    QCOMPARE(label, QStringLiteral("Resume"));
    QVERIFY(estimateStill);
    QCOMPARE(host.List.Status(0), abortWhilePaused ? QStringLiteral("Aborted") : QStringLiteral("Done"));
    // After the batch the button says Pause again and is disabled.
    QCOMPARE(pause->text(), QStringLiteral("Pause"));
    QVERIFY(!pause->isEnabled());
}

void TestUiConversion::floodedOutputIsBatched()
{
    TTestHost host;
    TConversion conv(host);
    conv.SetOptions(TBatchOptions{0, {}});
    // Debug output floods the pane with lines; the checks below bound how often the window
    // redraws.
    host.Settings.meParams = QStringLiteral("-v debug");
    QVERIFY(host.List.AddToList(Copy(m_long, QStringLiteral("long.mp4"))));
    TFormProgress& pw = conv.ProgressWindow();
    QElapsedTimer t;
    t.start();
    qint64 gap = 0;
    Run(host, conv, {}, &gap);
    const qint64 ms = t.elapsed();
    qInfo("-v debug: %lld ms, %d refreshes, %d pane resets, longest gap %lld ms", ms, pw.Refreshes(), pw.PaneResets(),
          gap);
    QCOMPARE(host.List.Status(0), QStringLiteral("Done"));
    // The timer shows at most one report per interval (plus the batch's own direct updates).
    QVERIFY(pw.Refreshes() <= ms / TFormProgress::RefreshIntervalMs + 2);
    // The pane was set whole once per run and at the batch's own resets, never per line.
    QVERIFY2(pw.PaneResets() <= 6, qPrintable(QString::number(pw.PaneResets())));
    // However many lines arrive, the pane never holds more than MaxPaneLines blocks.
    QVERIFY(Child<QPlainTextEdit>(pw, "me")->document()->blockCount() <= TFormProgress::MaxPaneLines);
    QVERIFY(Child<QPlainTextEdit>(pw, "me")->toPlainText().contains(QStringLiteral("frame=")));
}

void TestUiConversion::paneAppendsAndStaysBounded()
{
    // A progress window on its own, with no conversion behind it.
    TFormProgress pw;
    QPlainTextEdit* me = Child<QPlainTextEdit>(pw, "me");
    QStringList lines;
    TProgressView v;
    v.Changed = true;
    // A run: lines come, the last one is redrawn now and then.
    for (int i = 0; i < 5000; ++i) {
        // Every third step replaces the last line instead of adding one, the way a progress line
        // is redrawn.
        if (i % 3 == 2)
            lines.last() = QStringLiteral("frame=%1 redrawn").arg(i);
        else
            lines << QStringLiteral("line %1").arg(i);
        v.OutputLines = lines;
        pw.ShowProgressView(v);
        // Flushes only every seventh step, so several views are merged between flushes.
        if (i % 7 == 0)
            pw.Flush();
    }
    pw.Flush();
    // A single full reset over 5000 updates. Everything else was done by appending, redrawing the
    // last line and trimming old lines.
    QCOMPARE(pw.PaneResets(), 1);
    QCOMPARE(me->document()->blockCount(), TFormProgress::MaxPaneLines);
    QCOMPARE(me->toPlainText(), lines.mid(lines.size() - TFormProgress::MaxPaneLines).join(QLatin1Char('\n')));
    // A new run starts from an empty list: the pane is set afresh.
    lines = QStringList{QStringLiteral("second run")};
    v.OutputLines = lines;
    pw.ShowProgressView(v);
    pw.Flush();
    QCOMPARE(me->toPlainText(), QStringLiteral("second run"));
}

// Below 70 %, from 70 % and from 90 % the filled part darkens; the part not yet filled keeps the background.
void TestUiConversion::barColourLevels()
{
    TFormProgress pw;
    // Shown at its minimum size, so grab paints the bar as it really looks.
    pw.resize(pw.minimumSize());
    pw.show();
    QProgressBar* bar = Child<QProgressBar>(pw, "pbFile");
    const auto filledColour = [&] {
        const QImage image = bar->grab().toImage();
        // Sampled near the left edge, in the middle of the bar's height, where the filled part
        // begins.
        return image.pixelColor(3, image.height() / 2);
    };
    // Sampled near the right edge while the bar is still empty.
    const QColor background = bar->grab().toImage().pixelColor(bar->width() - 4, bar->height() / 2);
    QCOMPARE(background, QColor(247, 247, 247));
    QColor previous = background;
    const struct
    {
        int Percent, Level;
    } cases[] = {{5, 0}, {69, 0}, {70, 1}, {89, 1}, {90, 2}, {100, 2}, {30, 0}};
    for (const auto& c : cases) {
        pw.SetProgress(c.Percent);
        QCOMPARE(bar->value(), c.Percent);
        QCOMPARE(bar->property("level").toInt(), c.Level);
        const QColor filled = filledColour();
        QVERIFY2(filled != background, qPrintable(QString::number(c.Percent)));
        // At each threshold the filled part is darker than at the case before it.
        if (c.Percent == 70 || c.Percent == 90)
            QVERIFY2(filled.lightness() < previous.lightness(), qPrintable(QString::number(c.Percent)));
        previous = filled;
    }
    // Half full: the right half is still the background.
    pw.SetProgress(50);
    const QImage half = bar->grab().toImage();
    // At half, a point a quarter of the way in is filled, and the right edge is still background.
    QCOMPARE(half.pixelColor(half.width() / 4, half.height() / 2), filledColour());
    QCOMPARE(half.pixelColor(half.width() - 4, half.height() / 2), background);
}

void TestUiConversion::estimateFromFakeClock()
{
    qint64 now = 0;
    // The estimate reads time only through this lambda, so the test moves the clock by hand.
    TBatchEstimate e([&now] { return now; });
    // Four files of 10 s, the third of unknown length (taken as the average); 1 s around each run, 4 s of
    // encoding per file.
    e.Start({10000, 10000, 0, 10000});
    // -1 means there is no estimate yet, before any run.
    QCOMPARE(e.Progress().RemainingMs, -1);
    for (int f = 0; f < 4; ++f) {
        e.FileStarted(f);
        now += 1000;
        e.RunStarted(1);
        for (int p = 10; p <= 100; p += 10) {
            now += 400;
            e.RunProgress(p);
            const TBatchProgress bp = e.Progress();
            // Each file takes 5 s: 1 s around the run plus ten steps of 400 ms. So the true
            // remaining time is the files still to come times 5000, plus 40 ms per percent left.
            // At f=1 and p=50 that is 2*5000 + 50*40 = 12000, allowed to be off by 3050.
            const qint64 truth = (4 - f - 1) * 5000 + (100 - p) * 40;
            // Skips the first 10 % of the first file, where the estimate has no history to go on.
            if (f > 0 || p >= 20)
                QVERIFY2(std::abs(bp.RemainingMs - truth) <= truth / 4 + 50,
                         qPrintable(
                             QStringLiteral("file %1 at %2%: %3 for %4").arg(f).arg(p).arg(bp.RemainingMs).arg(truth)));
            QCOMPARE(bp.FileNo, f + 1);
            // Every file weighs the same. At f=1 and p=50 the batch shows (100+50)/4 = 37 %,
            // because integer division drops the fraction.
            QCOMPARE(bp.Percent, (f * 100 + p) / 4);
        }
        e.RunEnded();
        e.FileFinished(false);
        // A pause counts for nothing.
        e.SetPaused(true);
        const TBatchProgress held = e.Progress();
        // A whole minute passes while paused, and the remaining time does not change.
        now += 60000;
        QCOMPARE(e.Progress().RemainingMs, held.RemainingMs);
        QVERIFY(e.Progress().Paused);
        e.SetPaused(false);
        QCOMPARE(e.Progress().RemainingMs, held.RemainingMs);
    }
    QCOMPARE(e.Progress().Percent, 100);
    QCOMPARE(e.Progress().RemainingMs, 0);
    // 3909000 ms is 3909 s, which is 1 h 5 min 9 s. 9.4 s shows as "0:09", with no hour field
    // under an hour.
    QCOMPARE(RemainingTimeText(3909000), QStringLiteral("1:05:09"));
    QCOMPARE(RemainingTimeText(9400), QStringLiteral("0:09"));
}

void TestUiConversion::estimateWithinAQuarter()
{
    // Five equal clips encoded at a fixed pace (four times real time, whatever else the machine does), so each
    // takes as long as the others.
    TTestHost host;
    TConversion conv(host);
    // The realtime filter fixes the pace, so each clip takes the same time no matter how busy the
    // machine is.
    host.Settings.meParams = QStringLiteral("-vf realtime=speed=4");
    const QString clip = m_tmp.filePath(QStringLiteral("estimate.mp4"));
    QVERIFY(MakeClip(
        clip, {QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-c:a"), QStringLiteral("aac")}, 10.0));
    for (int i = 0; i < 5; ++i)
        QVERIFY(host.List.AddToList(Copy(clip, QStringLiteral("clip%1.mp4").arg(i))));
    struct TSample
    {
        qint64 At;
        TBatchProgress P;
    };
    QList<TSample> samples;
    QElapsedTimer t;
    t.start();
    Run(host, conv, [&] {
        if (conv.Driver())
            samples << TSample{t.elapsed(), conv.Progress()};
    });
    const qint64 end = t.elapsed();
    for (int r = 0; r < 5; ++r)
        QCOMPARE(host.List.Status(r), QStringLiteral("Done"));
    int checked = 0;
    double worst = 0;
    for (const TSample& s : samples) {
        // The true remaining time is how long the batch really ran after this sample.
        const qint64 truth = end - s.At;
        // Over the last tenth a fraction of a second of FFmpeg's start or exit is already a large share.
        if (s.P.Percent < 20 || truth < end / 10)
            continue;
        QVERIFY(s.P.RemainingMs >= 0);
        ++checked;
        // The error relative to the true remaining time; 0.25 means off by a quarter.
        const double off = std::abs(double(s.P.RemainingMs - truth)) / truth;
        if (off > 0.25)
            qInfo("at %lld ms (file %d, %d%%): %lld ms left estimated, %lld true", s.At, s.P.FileNo, s.P.Percent,
                  s.P.RemainingMs, truth);
        worst = std::max(worst, off);
    }
    qInfo("%d estimates checked over %lld ms, worst off by %.1f %%", checked, end, worst * 100);
    QVERIFY(checked > 10);
    QVERIFY2(worst <= 0.25, qPrintable(QString::number(worst)));
}

void TestUiConversion::errorsWindowSaveClearEsc()
{
    TFormErrors ew;
    ew.ResetLog();
    // A record with non-ASCII text, to check the encoding of the saved log.
    ew.AppendRecord({QStringLiteral("Error # 1"), QStringLiteral("----------"), QStringLiteral("Grüße")});
    ew.SetErrorCount(1);
    QCOMPARE(ew.windowTitle(), QStringLiteral("Errors (1)"));
    QPlainTextEdit* me = Child<QPlainTextEdit>(ew, "me");
    // The log stays editable, so the user's own notes are saved along with it.
    QVERIFY(!me->isReadOnly());
    me->appendPlainText(QStringLiteral("my note"));
    const QString file = m_tmp.filePath(QStringLiteral("errors/saved"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    // The queued answer is the name picked in the save dialog, given without an extension. The
    // file is expected with ".log" added, encoded as UTF-8, with CRLF line ends, and with the note
    // included.
    Ask::QueueAnswer(file);
    QTest::mouseClick(Child<QPushButton>(ew, "btnSaveLog"), Qt::LeftButton);
    QCOMPARE(ReadBytes(file + QStringLiteral(".log")),
             QByteArray("Error # 1\r\n----------\r\nGr\xc3\xbc\xc3\x9f\x65\r\nmy note\r\n"));
    // An unwritable place: a message, the text stays.
    Ask::QueueAnswer(m_tmp.filePath(QStringLiteral("errors/no/such/folder/x.log")));
    Ask::QueueAnswer(int(QMessageBox::Ok));
    QTest::mouseClick(Child<QPushButton>(ew, "btnSaveLog"), Qt::LeftButton);
    QCOMPARE(Ask::AskedLog().size(), 3);
    QVERIFY(me->toPlainText().contains(QStringLiteral("my note")));
    QTest::mouseClick(Child<QPushButton>(ew, "btnClearLog"), Qt::LeftButton);
    QVERIFY(me->toPlainText().isEmpty());
    ew.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ew));
    ew.activateWindow();
    // Escape hides the errors window.
    QTest::keyClick(&ew, Qt::Key_Escape);
    QTRY_VERIFY(!ew.isVisible());
    QCOMPARE(ew.minimumSize(), QSize(400, 200));
}

void TestUiConversion::exportSaysWhenNoNameIsFree()
{
    const QString a = Copy(m_short, QStringLiteral("a.mp4"));
    const QString b = Copy(m_short, QStringLiteral("b.mp4"));
    const QString dir = QFileInfo(a).absolutePath();
    // a.avi and every numbered name after it are taken.
    for (int i = 0; i <= 100000; ++i) {
        QFile f(i == 0 ? dir + QStringLiteral("/a.avi")
                       : dir + QStringLiteral("/a_%1.avi").arg(i, 3, 10, QLatin1Char('0')));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    TFileList list;
    QVERIFY(list.AddToList(a));
    QVERIFY(list.AddToList(b));
    TBatchObserver quiet;
    // The driver runs with a plain observer and no windows.
    TBatchDriver driver(list, quiet, TBatchOptions{0, {}});
    EncoderSettings es;
    const QString script = dir + QStringLiteral("/jobs.sh");
    Ask::QueueAnswer(int(QMessageBox::Ok));
    // The script is still written. One message names a.mp4, and the script holds only b.mp4.
    QVERIFY(driver.ExportScript(es, script).ScriptWritten);
    QCOMPARE(Ask::AskedLog().size(), 1);
    QVERIFY2(Ask::AskedLog().value(0).contains(a), qPrintable(Ask::AskedLog().value(0)));
    const QByteArray text = ReadBytes(script);
    QVERIFY(text.contains("b.mp4"));
    QVERIFY(!text.contains("a.mp4"));
    // Removes the 100001 files so they do not stay in m_tmp for the tests that follow.
    QDir(dir).removeRecursively();
}

QTEST_MAIN(TestUiConversion)
#include "test_ui_conversion.moc"
