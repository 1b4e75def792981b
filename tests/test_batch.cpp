// The batch driver end to end with the real FFmpeg on generated clips: output naming and policies, failures,
// stopping, two passes, file dates, early exits and hostile file names.

#include "core/appparams.h"
#include "core/notifier.h"
#include "batch/batch.h"
#include "encoder/conrun.h"
#include "filelist/filelist.h"

#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace crvn;
using namespace crvn::test;

namespace {

// Collects the text of every message sent to it and ignores the kind; initTestCase installs it as
// the process-wide notifier, so earlyExits can count the messages a batch raised.
class TCaptureNotifier : public Notifier
{
public:
    void Notify(MessageKind, const QString& text) override { Messages << text; }
    QStringList Messages;
};

// Observer that only records what the batch driver reports, so tests can check the sequence of
// callbacks after Convert returns.
struct TRecorder : TBatchObserver
{
    // Set by TestBatch::Convert only for the length of one driver run, so OnView can call Abort or
    // read State on the running driver; it is null outside that call.
    TBatchDriver* Driver = nullptr;
    // One entry per SetControlsEnabled call; a complete batch or an early exit gives {false,
    // true}: controls off at the start, on again at the end.
    QList<bool> Controls;
    QStringList Records;
    int Cleared = 0;
    // Stays -1 until ShowErrors is called, which tells "never asked" apart from "asked with zero
    // errors".
    int ErrorsShownCount = -1;
    bool ErrorsShown = false;
    int CloseMain = 0;
    QStringList Statuses;
    // Optional hook run on every progress view; tests use it to act once the second file, or any
    // file, reports frames.
    std::function<void(const TProgressView&)> OnView;

    void SetControlsEnabled(bool enabled) override { Controls << enabled; }
    void ErrorsLogCleared() override { ++Cleared; }
    // Each error record arrives as lines; joining them with newlines lets tests match the record's
    // layout as one string.
    void ErrorRecordAdded(const QStringList& lines, int) override { Records << lines.join(QLatin1Char('\n')); }
    void ShowProgressView(const TProgressView& v) override
    {
        if (OnView)
            OnView(v);
    }
    void FileFinished(int, const QString& status, TFileOutcome) override { Statuses << status; }
    void ShowErrors(int n, bool show) override
    {
        ErrorsShownCount = n;
        ErrorsShown = show;
    }
    void CloseMainWindow() override { ++CloseMain; }
};

// Child processes of this test that are still alive.
int LiveChildren()
{
    int n = 0;
    const QString me = QString::number(::getpid());
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString s = QString::fromLatin1(stat.readAll());
        // A stat line reads "pid (name) state ppid …"; cutting after the last ')' plus the
        // following space skips a name that may itself hold ')' or blanks, so f[0] is the state
        // letter and f[1] the parent pid. For example "4321 (ff) S 1000 …" gives f = {"S", "1000",
        // …}.
        const QStringList f = s.mid(s.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
        // Only living children count: a zombie ("Z") has already exited and just waits to be
        // reaped.
        if (f.size() > 1 && f[1] == me && f[0] != QLatin1String("Z"))
            ++n;
    }
    return n;
}

void SetMTime(const QString& path, time_t t)
{
    // The first entry sets the access time and the second the modification time, both to t with no
    // nanoseconds.
    const timespec times[2] = {{t, 0}, {t, 0}};
    // Flags 0 makes utimensat follow a symbolic link and date the file it names; QCOMPARE returns
    // from this function on failure.
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

time_t MTime(const QString& path)
{
    // A failed stat leaves this value-initialised struct untouched, so the result is then 0.
    struct stat st
    {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mtim.tv_sec;
}

} // namespace

class TestBatch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void doneThenRenamed();
    void existingOutputPolicies_data();
    void existingOutputPolicies();
    void sourceNeverOverwritten();
    void failureInTheMiddle();
    void afterConversionAction();
    void abortDuringSecondFile();
    void forcedStopWhenFFmpegIgnoresQ();
    void twoPassLeavesNothingBehind();
    void keptDates();
    void earlyExits_data();
    void earlyExits();
    void hostileFileNames();

    void cliConvert();
    void cliInterruptIsAbort();
    void cliList();
    void cliStopLeavesNoFFmpeg_data();
    void cliStopLeavesNoFFmpeg();
    void cliConvertsMusicWithCover();
    void cliCommandHelp_data();
    void cliCommandHelp();

private:
    // Starts `corvana-cli convert` of a slow 60-s conversion with `ffmpeg` (made from the row's wrapper body)
    // and returns once FFmpeg writes the output. `source` receives the clip's path.
    bool StartSlowCliConversion(QProcess& cli, const QString& body, QString& source);
    // Path of the command-line program, expected next to this test's own binary.
    QString Cli() const;
    // Gives a source clip in a folder named after the running test function, so tests don't see
    // each other's outputs.
    QString Clip(const QString& name, double seconds = 1.0);
    // Runs one batch over `files` on the shared list with no pause between files and returns its
    // result.
    TBatchResult Convert(const QStringList& files, const EncoderSettings& es, TRecorder& rec,
                         TBatchOptions options = TBatchOptions{});

    QTemporaryDir m_tmp;
    // Taken when the test object is built, before any test runs; cliConvert compares settings
    // files' modification times against it.
    QDateTime m_started = QDateTime::currentDateTime();
    QString m_clip; // one generated source, copied for every test
    // One list shared by all tests; init and Convert empty it before use, so statuses read
    // afterwards belong to the last batch only.
    TFileList m_list;
    TCaptureNotifier m_notes;
};

void TestBatch::initTestCase()
{
    // Every test here needs a real FFmpeg, so the whole suite is skipped without one.
    if (FFmpegPath().isEmpty())
        QSKIP("ffmpeg is not installed");
    QVERIFY(m_tmp.isValid());
    m_clip = m_tmp.filePath(QStringLiteral("source.mp4"));
    // The source is encoded once here; Clip copies it for the one-second cases, which is much
    // faster than running FFmpeg for each test.
    QVERIFY(MakeClip(m_clip,
                     {QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-c:a"), QStringLiteral("aac")}));
    // The per-batch statistics folders go here, where the tests can see them.
    QVERIFY(QDir().mkpath(m_tmp.filePath(QStringLiteral("systemp"))));
    // The driver creates its temporary folders under TMPDIR, so they land where cleanup can check
    // that none is left.
    qputenv("TMPDIR", QFile::encodeName(m_tmp.filePath(QStringLiteral("systemp"))));
    // Messages from the code under test reach m_notes instead of a dialog or the console.
    SetNotifier(&m_notes);
}

void TestBatch::init()
{
    // AppParams is global, so each test starts from the defaults; earlyExits and keptDates change
    // it.
    InitAppParams(AppParams);
    AppParams.ffmpeg = FFmpegPath();
    // No analysis of the files as they are added keeps adding fast and independent of media
    // probing.
    AppParams.FileAnalysis = faNone;
    m_list.ClearFileList();
    m_notes.Messages.clear();
}

void TestBatch::cleanup()
{
    // After each test no child process of this one may still be running, and the encoder runner
    // must report no running process id.
    QCOMPARE(LiveChildren(), 0);
    QCOMPARE(RunningProcessId(), 0u);
    // Every batch must remove its per-batch temporary folder, even after failure, abort or forced
    // stop.
    QVERIFY(
        QDir(m_tmp.filePath(QStringLiteral("systemp"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

QString TestBatch::Clip(const QString& name, double seconds)
{
    const QString path = m_tmp.filePath(QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('/') + name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Only the default length reuses the shared clip; any other length needs a new encode of that
    // many seconds.
    if (seconds == 1.0) {
        // QFile::copy does not replace an existing file, so a clip left from an earlier call in
        // the same test is removed first.
        QFile::remove(path);
        if (!QFile::copy(m_clip, path))
            qFatal("cannot copy the clip");
    } else if (!MakeClip(
                   path,
                   {QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-c:a"), QStringLiteral("aac")},
                   seconds)) {
        qFatal("cannot make the clip");
    }
    return path;
}

TBatchResult TestBatch::Convert(const QStringList& files, const EncoderSettings& es, TRecorder& rec,
                                TBatchOptions options)
{
    m_list.ClearFileList();
    for (const QString& f : files)
        if (!m_list.AddToList(f))
            qWarning("not added: %s", qPrintable(f));
    // Batches run back to back in tests; any pause given by the caller is overridden.
    options.PauseMs = 0;
    TBatchDriver driver(m_list, rec, options);
    rec.Driver = &driver;
    const TBatchResult r = driver.Convert(es);
    // The driver is a local that is about to be destroyed, so the pointer is cleared before any
    // later callback could use it.
    rec.Driver = nullptr;
    return r;
}

void TestBatch::doneThenRenamed()
{
    const QString in = Clip(QStringLiteral("clip.mp4"));
    const QString dir = QFileInfo(in).absolutePath();
    EncoderSettings es;
    TRecorder rec;
    TBatchResult r = Convert({in}, es, rec);
    QVERIFY(r.Completed);
    QCOMPARE(m_list.Status(0), QStringLiteral("Done"));
    QVERIFY(QFileInfo(dir + QStringLiteral("/clip.avi")).size() > 0);
    // Controls are disabled when the batch starts and enabled again when it ends.
    QCOMPARE(rec.Controls, (QList<bool>{false, true}));

    // With clip.avi from the first run and this copy as clip_001.avi, the rename policy has to go
    // on to clip_002.avi.
    QVERIFY(QFile::copy(dir + QStringLiteral("/clip.avi"), dir + QStringLiteral("/clip_001.avi")));
    // Policy 0 renames the new output instead of touching an existing file.
    es.cbOutputExists = 0;
    r = Convert({in}, es, rec);
    QCOMPARE(m_list.Status(0), QStringLiteral("OK - Renamed"));
    QVERIFY(QFileInfo(dir + QStringLiteral("/clip_002.avi")).size() > 0);
    QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/clip_003.avi")));
    // clip.avi, clip_001.avi and clip_002.avi now exist, so the next free name is clip_003.avi.
    QCOMPARE(TBatchDriver::UniqueFileName(dir + QStringLiteral("/clip.avi")), dir + QStringLiteral("/clip_003.avi"));
    // The suffix goes before the last dot only: "name.with.dots.avi" becomes
    // "name.with.dots_001.avi".
    QCOMPARE(TBatchDriver::UniqueFileName(QStringLiteral("/x/name.with.dots.avi")),
             QStringLiteral("/x/name.with.dots_001.avi"));
    // A dot in a folder name is not taken as an extension, so the suffix goes at the end of
    // "noext".
    QCOMPARE(TBatchDriver::UniqueFileName(QStringLiteral("/x.d/noext")), QStringLiteral("/x.d/noext_001"));
}

void TestBatch::existingOutputPolicies_data()
{
    QTest::addColumn<int>("policy");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("oldKept");
    QTest::newRow("overwrite") << 1 << "OK - Overwritten" << false;
    QTest::newRow("skip") << 2 << "Skipped" << true;
    // A policy number outside the known values is handled as rename, so the old file survives.
    QTest::newRow("out of range renames") << 7 << "OK - Renamed" << true;
}

void TestBatch::existingOutputPolicies()
{
    QFETCH(int, policy);
    QFETCH(QString, status);
    QFETCH(bool, oldKept);
    const QString in = Clip(QStringLiteral("clip.mp4"));
    const QString out = QFileInfo(in).absolutePath() + QStringLiteral("/clip.avi");
    WriteBytes(out, "old output");
    EncoderSettings es;
    es.cbOutputExists = policy;
    TRecorder rec;
    Convert({in}, es, rec);
    QCOMPARE(m_list.Status(0), status);
    // The old bytes survive exactly when the policy keeps the existing output.
    QCOMPARE(ReadBytes(out) == "old output", oldKept);
}

void TestBatch::sourceNeverOverwritten()
{
    // An AVI converted next to itself, an AVI source that another file's output would hit, and a source
    // reached through a linked folder: all renamed under Overwrite; under Skip the first is skipped.
    const QString dir = m_tmp.filePath(QStringLiteral("sourceNeverOverwritten"));
    QDir().mkpath(dir);
    const QString avi = dir + QStringLiteral("/self.avi");
    // An AVI source whose output, next to itself, would be the same path as the source.
    QVERIFY(MakeClip(avi,
                     {QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-c:a"), QStringLiteral("mp3")}));
    // This MP4's output would be self.avi as well, which is the first file's source.
    const QString mkv = Clip(QStringLiteral("self.mp4"));
    const QByteArray aviBytes = ReadBytes(avi);
    EncoderSettings es;
    es.cbOutputExists = 1;
    TRecorder rec;
    // Files are handled in list order: self.avi gets self_001.avi, then self.mp4 gets
    // self_002.avi, even though Overwrite is set.
    Convert({avi, mkv}, es, rec);
    QCOMPARE(m_list.Status(0), QStringLiteral("OK - Renamed"));
    QCOMPARE(m_list.Status(1), QStringLiteral("OK - Renamed"));
    // The source's bytes must be unchanged; overwriting it would destroy the input.
    QCOMPARE(ReadBytes(avi), aviBytes);
    QVERIFY(QFileInfo(dir + QStringLiteral("/self_001.avi")).size() > 0);
    QVERIFY(QFileInfo(dir + QStringLiteral("/self_002.avi")).size() > 0);

    // The list names the file through a link; the output folder is the real one.
    const QString link = m_tmp.filePath(QStringLiteral("linked"));
    QVERIFY(QFile::link(dir, link));
    es.rbOutDirIsInDir = false;
    // "/./" spells the real folder differently; the driver must still see that the output would
    // hit the source reached through the link.
    es.edOutDir = dir + QStringLiteral("/./");
    Convert({link + QStringLiteral("/self.avi")}, es, rec);
    QCOMPARE(m_list.Status(0), QStringLiteral("OK - Renamed"));
    QCOMPARE(ReadBytes(avi), aviBytes);
    QVERIFY(QFileInfo::exists(dir + QStringLiteral("/self_003.avi")));

    es.rbOutDirIsInDir = true;
    // Under Skip, the output that would land on the source is not written at all.
    es.cbOutputExists = 2;
    Convert({avi}, es, rec);
    QCOMPARE(m_list.Status(0), QStringLiteral("Skipped"));
    QCOMPARE(ReadBytes(avi), aviBytes);
}

void TestBatch::failureInTheMiddle()
{
    const QString a = Clip(QStringLiteral("a.mp4"));
    const QString bad = m_tmp.filePath(QStringLiteral("failureInTheMiddle/b.mp4"));
    // Bytes that FFmpeg cannot read as media, so the middle file fails.
    WriteBytes(bad, QByteArray(4096, '\x17'));
    // An empty output left from earlier is not left behind either.
    WriteBytes(m_tmp.filePath(QStringLiteral("failureInTheMiddle/b.avi")), QByteArray());
    const QString c = Clip(QStringLiteral("c.mp4"));
    EncoderSettings es;
    es.cbOutputExists = 1;
    es.cbAfterConversion = 2;
    const QString mark = m_tmp.filePath(QStringLiteral("failureInTheMiddle/powered-off"));
    TRecorder rec;
    // Action 2 after the batch would run `touch mark`; a batch with an error must neither run it
    // nor close the main window.
    TBatchResult r = Convert({a, bad, c}, es, rec, TBatchOptions{0, {QStringLiteral("touch"), mark}});
    QCOMPARE(rec.CloseMain, 0);
    QVERIFY(!QFileInfo::exists(mark));
    QCOMPARE(m_list.Status(0), QStringLiteral("Done"));
    // A failed file's status carries FFmpeg's exit code in parentheses, e.g. "Error (1)".
    QVERIFY2(QRegularExpression(QStringLiteral("^Error \\(\\d+\\)$")).match(m_list.Status(1)).hasMatch(),
             qPrintable(m_list.Status(1)));
    QCOMPARE(m_list.Status(2), QStringLiteral("Done"));
    // The failed file's output, including the empty one made beforehand, is removed.
    QVERIFY(!QFileInfo::exists(m_tmp.filePath(QStringLiteral("failureInTheMiddle/b.avi"))));
    QCOMPARE(r.ErrorCount, 1);
    QCOMPARE(rec.ErrorsShownCount, 1);
    QVERIFY(rec.ErrorsShown);
    QCOMPARE(rec.Records.size(), 1);
    // The record opens with its number and an underline, then names the input file and FFmpeg's
    // exit code.
    QVERIFY(rec.Records[0].startsWith(QStringLiteral("Error # 1\n----------\n")));
    QVERIFY(rec.Records[0].contains(QStringLiteral("\nInput file: ") + bad + QLatin1Char('\n')));
    QVERIFY(rec.Records[0].contains(QStringLiteral("\nExitCode: ")));

    // The next batch starts with an empty log; two failures give records 1 and 2.
    TBatchDriver driver(m_list, rec, TBatchOptions{0, {}});
    m_list.ClearFileList();
    QVERIFY(m_list.AddToList(bad));
    QVERIFY(m_list.AddToList(a));
    const QString bad2 = m_tmp.filePath(QStringLiteral("failureInTheMiddle/d.mkv"));
    WriteBytes(bad2, QByteArray(100, 'x'));
    QVERIFY(m_list.AddToList(bad2));
    es.cbAfterConversion = 0;
    r = driver.Convert(es);
    QCOMPARE(r.ErrorCount, 2);
    QCOMPARE(driver.ErrorsLog().Lines().count(QStringLiteral("Error # 1")), 1);
    QCOMPARE(driver.ErrorsLog().Lines().count(QStringLiteral("Error # 2")), 1);
    // Each of the two records carries one 69-dash separator.
    QCOMPARE(driver.ErrorsLog().Lines().count(QString(69, QLatin1Char('-'))), 2);
    // a.avi is left from the first batch, so under policy 1 the second file reports Overwritten.
    QCOMPARE(m_list.Status(1), QStringLiteral("OK - Overwritten"));
}

void TestBatch::afterConversionAction()
{
    // A stand-in for powering off: it leaves a mark.
    const QString mark = m_tmp.filePath(QStringLiteral("afterConversionAction/powered-off"));
    const QString in = Clip(QStringLiteral("clip.mp4"));
    const QString bad = m_tmp.filePath(QStringLiteral("afterConversionAction/bad.mp4"));
    WriteBytes(bad, "not media");
    // The second field gives the command run for the power-off action; here it only creates the
    // mark file.
    const TBatchOptions options{0, {QStringLiteral("touch"), mark}};
    EncoderSettings es;
    es.cbAfterConversion = 2;
    TRecorder rec;
    Convert({in, bad}, es, rec, options);
    // The mark is written by a separate command, so the test waits a little before concluding that
    // it never ran.
    QTest::qWait(200);
    QVERIFY(!QFileInfo::exists(mark));
    QCOMPARE(rec.CloseMain, 0);

    Convert({in}, es, rec, options);
    // The command may finish only after Convert returns, so the mark is polled.
    QTRY_VERIFY(QFileInfo::exists(mark));
    QCOMPARE(rec.CloseMain, 1);
    // Action 1 closes the main window but runs no command.
    es.cbAfterConversion = 1;
    QFile::remove(mark);
    Convert({in}, es, rec, options);
    QCOMPARE(rec.CloseMain, 2);
    QTest::qWait(200);
    QVERIFY(!QFileInfo::exists(mark));
}

void TestBatch::abortDuringSecondFile()
{
    const QString a = Clip(QStringLiteral("a.mp4"));
    // Twenty seconds, so the second file is still being encoded when the first progress figures
    // arrive.
    const QString b = Clip(QStringLiteral("b.mp4"), 20.0);
    const QString c = Clip(QStringLiteral("c.mp4"));
    EncoderSettings es;
    es.cbAfterConversion = 1;
    TRecorder rec;
    bool asked = false;
    rec.OnView = [&](const TProgressView& v) {
        // Abort is asked once only, as soon as the second file reports frames.
        if (rec.Driver && rec.Driver->State().FileNo == 2 && !v.Figures.Frames.isEmpty() && !asked) {
            asked = true;
            QVERIFY(rec.Driver->Abort());
            QVERIFY(rec.Driver->Abort()); // a second request changes nothing
        }
    };
    const TBatchResult r = Convert({a, b, c}, es, rec);
    QVERIFY(asked);
    QVERIFY(r.Stopped);
    // Stopped without Terminated: FFmpeg ended on the stop request, before the forced stop.
    QVERIFY(!r.Terminated);
    QCOMPARE(m_list.Status(0), QStringLiteral("Done"));
    QCOMPARE(m_list.Status(1), QStringLiteral("Aborted"));
    // Files after the aborted one are never started, so they keep their status and get no output.
    QCOMPARE(m_list.Status(2), QStringLiteral("Ready"));
    QVERIFY(!QFileInfo::exists(QFileInfo(c).absolutePath() + QStringLiteral("/c.avi")));
    // Action 1 is skipped after a stopped batch.
    QCOMPARE(rec.CloseMain, 0);
}

void TestBatch::forcedStopWhenFFmpegIgnoresQ()
{
    // With -nostdin FFmpeg ignores the stop key, so the timer's forced stop has to end it.
    const QString b = Clip(QStringLiteral("long.mp4"), 30.0);
    EncoderSettings es;
    // Extra options below go to FFmpeg, so the slow preset keeps it busy long enough to be
    // stopped.
    es.cbAviVideoCodec = 2;
    es.meParams = QStringLiteral("-nostdin -preset veryslow");
    TRecorder rec;
    bool asked = false;
    QElapsedTimer t;
    rec.OnView = [&](const TProgressView& v) {
        if (rec.Driver && !v.Figures.Frames.isEmpty() && !asked) {
            asked = true;
            t.start();
            rec.Driver->Abort();
        }
    };
    const TBatchResult r = Convert({b}, es, rec);
    QVERIFY(asked);
    QVERIFY(r.Terminated);
    // The forced stop comes only after a delay, so at least about 2.4 s pass between the request
    // and the end.
    QVERIFY(t.elapsed() >= 2400);
    QCOMPARE(m_list.Status(0), QStringLiteral("Aborted"));
    // The errors window is not opened after a forced stop.
    QVERIFY(!rec.ErrorsShown); // FFmpeg was killed: the errors window stays closed
}

void TestBatch::twoPassLeavesNothingBehind()
{
    const QString in = Clip(QStringLiteral("clip.mp4"));
    // Codecs 0 and 2 run both two-pass paths, each of which writes statistics files.
    for (int codec : {0, 2}) {
        EncoderSettings es;
        es.cbAviVideoCodec = codec;
        es.chAviVideo2Pass = true;
        // The output from the previous codec is removed so the status is "Done" rather than
        // renamed.
        QFile::remove(QFileInfo(in).absolutePath() + QStringLiteral("/clip.avi"));
        TRecorder rec;
        Convert({in}, es, rec);
        QCOMPARE(m_list.Status(0), QStringLiteral("Done"));
        // cleanup() checks that no statistics folder is left in the temporary folder.
        QDirIterator it(m_tmp.path(), {QStringLiteral("*2pass*"), QStringLiteral("xvidff*")}, QDir::Files,
                        QDirIterator::Subdirectories);
        QVERIFY2(!it.hasNext(), qPrintable(it.hasNext() ? it.next() : QString()));
        // The log folder must not be created as a side effect of two-pass encoding.
        QVERIFY(!QFileInfo::exists(AppParams.LogDir));
    }
}

void TestBatch::keptDates()
{
    const QString in = Clip(QStringLiteral("dated.mp4"));
    const time_t y2015 = 1431604800; // 2015-05-14
    SetMTime(in, y2015);
    EncoderSettings es;
    es.chKeepDates = true;
    TRecorder rec;
    Convert({in}, es, rec);
    QCOMPARE(m_list.Status(0), QStringLiteral("Done"));
    QCOMPARE(MTime(QFileInfo(in).absolutePath() + QStringLiteral("/dated.avi")), y2015);
    // The setting is copied into the global AppParams when the batch starts.
    QVERIFY(AppParams.KeepFileDates);

    es.chKeepDates = false;
    // Overwrite replaces dated.avi; without kept dates it gets the current time.
    es.cbOutputExists = 1;
    Convert({in}, es, rec);
    QVERIFY(MTime(QFileInfo(in).absolutePath() + QStringLiteral("/dated.avi")) > y2015);
}

void TestBatch::earlyExits_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("message");
    // The only row whose message is checked: it must name the failure and the blocked path.
    QTest::newRow("output folder") << "folder"
                                   << "Couldn't create directory";
    QTest::newRow("invalid bit rate") << "bitrate"
                                      << "";
    QTest::newRow("no ffmpeg") << "ffmpeg"
                               << "";
    QTest::newRow("nothing checked") << "unchecked"
                                     << "";
}

void TestBatch::earlyExits()
{
    QFETCH(QString, what);
    QFETCH(QString, message);
    const QString in = Clip(QStringLiteral("clip.mp4"));
    const QString blocker = m_tmp.filePath(QStringLiteral("earlyExits/a file"));
    WriteBytes(blocker, "x");
    EncoderSettings es;
    // PATH is saved so the "no ffmpeg" row can clear it and have it restored afterwards.
    const QByteArray path = qgetenv("PATH");
    if (what == QLatin1String("folder")) {
        es.rbOutDirIsInDir = false;
        // A folder below a regular file cannot be created.
        es.edOutDir = blocker + QStringLiteral("/sub");
    } else if (what == QLatin1String("bitrate")) {
        es.cbAviVideoBitrate = QStringLiteral("fast");
    } else if (what == QLatin1String("ffmpeg")) {
        // Configured path, tools folder and PATH all point nowhere, so no FFmpeg can be found.
        AppParams.ffmpeg = m_tmp.filePath(QStringLiteral("no-ffmpeg-here"));
        AppParams.ToolsDir = m_tmp.filePath(QStringLiteral("no-tools"));
        qputenv("PATH", "");
    }
    m_list.ClearFileList();
    QVERIFY(m_list.AddToList(in));
    // With no file checked the batch ends at once and shows no message.
    if (what == QLatin1String("unchecked"))
        m_list.UncheckAll();
    TRecorder rec;
    TBatchDriver driver(m_list, rec, TBatchOptions{0, {}});
    const TBatchResult r = driver.Convert(es);
    // Restored before any check, because a failing QVERIFY returns early and would leave PATH
    // empty for later tests.
    qputenv("PATH", path);
    QVERIFY(!r.Completed);
    QVERIFY(!driver.Converting());
    // Even an early exit disables the controls and enables them again.
    QCOMPARE(rec.Controls, (QList<bool>{false, true}));
    QCOMPARE(r.ErrorCount, 0);
    QVERIFY(rec.Records.isEmpty());
    QVERIFY(!QFileInfo::exists(QFileInfo(in).absolutePath() + QStringLiteral("/clip.avi")));
    if (what == QLatin1String("unchecked"))
        QVERIFY(m_notes.Messages.isEmpty());
    else
        QCOMPARE(m_notes.Messages.size(), 1);
    if (!message.isEmpty())
        QVERIFY2(m_notes.Messages.value(0).contains(message) && m_notes.Messages.value(0).contains(blocker),
                 qPrintable(m_notes.Messages.value(0)));
    if (what == QLatin1String("ffmpeg"))
        QVERIFY2(m_notes.Messages.value(0).contains(QStringLiteral("original ZIP archive (Corvana.zip)")) &&
                     m_notes.Messages.value(0).contains(QStringLiteral("latest version of Corvana from")),
                 qPrintable(m_notes.Messages.value(0)));
    // A batch that ends early marks no file.
    QVERIFY(m_list.Status(0) == QLatin1String("Ready") || m_list.Status(0) == QLatin1String("Converting"));
}

void TestBatch::hostileFileNames()
{
    // Names with blanks, quotes, shell expansions, a leading dash, non-ASCII letters, a newline
    // and embedded quotes; each must reach FFmpeg as one argument.
    const QStringList names{QStringLiteral("with blanks.mp4"),
                            QStringLiteral("quo\"te's.mp4"),
                            QStringLiteral("$HOME $(touch pwned).mp4"),
                            QStringLiteral("semi;colon `id`.mp4"),
                            QStringLiteral("-leading dash.mp4"),
                            QStringLiteral("Übergrößenträger ünicode.mp4"),
                            QStringLiteral("new\nline.mp4"),
                            QStringLiteral("a\" injected.mkv \"b.mp4")};
    QStringList files;
    for (const QString& n : names)
        files << Clip(n);
    const QString dir = QFileInfo(files[0]).absolutePath();
    const QString old = QDir::currentPath();
    // Relative paths that a split or quoted-wrong argument would produce land in this folder,
    // where the scan below finds them.
    QDir::setCurrent(dir);
    EncoderSettings es;
    TRecorder rec;
    Convert(files, es, rec);
    // Restored straight after the batch so later tests run in the old folder.
    QDir::setCurrent(old);
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(m_list.Status(i), QStringLiteral("Done"));
        const QString out =
            dir + QLatin1Char('/') + QString(names[i]).replace(QStringLiteral(".mp4"), QStringLiteral(".avi"));
        QVERIFY2(QFileInfo(out).size() > 0, qPrintable(out));
    }
    QDirIterator it(m_tmp.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        // "injected.mkv" would come from the embedded quotes being honoured and "pwned" from a
        // shell running $(touch pwned).
        QVERIFY2(name != QLatin1String("injected.mkv") && name != QLatin1String("pwned"), qPrintable(name));
    }
    // Each source plus its output, and nothing else.
    QCOMPARE(QDir(dir).entryList(QDir::Files).size(), 2 * names.size());
}

QString TestBatch::Cli() const
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/corvana-cli");
}

void TestBatch::cliConvert()
{
    if (!QFileInfo(Cli()).isExecutable())
        QSKIP("corvana-cli is not built");
    const QString good = Clip(QStringLiteral("good.mp4"));
    const QString dir = QFileInfo(good).absolutePath();
    const QString bad = dir + QStringLiteral("/bad.mp4");
    WriteBytes(bad, "not media at all");
    const QString profile = m_tmp.filePath(QStringLiteral("default.ini"));
    WriteBytes(profile, "[AVI]\r\n");
    const QStringList base{QStringLiteral("--ffmpeg"), FFmpegPath(), QStringLiteral("convert"),
                           QStringLiteral("--profile"), profile};
    QString out;
    // Exit code 1 because one of the two files failed.
    QCOMPARE(RunProgram(Cli(), base + QStringList{good, bad}, &out), 1);
    // The report lists each file with its status in front of the path.
    QVERIFY2(QRegularExpression(QStringLiteral("\nDone +") + QRegularExpression::escape(good)).match(out).hasMatch(),
             qPrintable(out));
    QVERIFY2(QRegularExpression(QStringLiteral("Error \\(\\d+\\) +") + QRegularExpression::escape(bad))
                 .match(out)
                 .hasMatch(),
             qPrintable(out));
    QVERIFY(out.contains(QStringLiteral("Error # 1")));

    // A skip is no failure, so the exit code is 0.
    QCOMPARE(RunProgram(Cli(), base + QStringList{QStringLiteral("--if-exists"), QStringLiteral("skip"), good}, &out),
             0);
    QVERIFY2(out.contains(QStringLiteral("Skipped  ") + good), qPrintable(out));
    // Several folder levels that do not exist yet; the program must create them.
    const QString outDir = m_tmp.filePath(QStringLiteral("cliConvert/new/out"));
    QCOMPARE(
        RunProgram(Cli(),
                   base + QStringList{QStringLiteral("--keep-dates"), QStringLiteral("--output-dir"), outDir, good},
                   &out),
        0);
    QVERIFY(QFileInfo(outDir + QStringLiteral("/good.avi")).size() > 0);
    // An unknown --if-exists value is a usage error, exit code 2.
    QCOMPARE(
        RunProgram(Cli(), base + QStringList{QStringLiteral("--if-exists"), QStringLiteral("sideways"), good}, &out),
        2);

    // The command-line program leaves the settings file and the last-session profile alone.
    const QString appDir = QFileInfo(Cli()).absolutePath();
    for (const QString& f : {appDir + QStringLiteral("/corvana.ini"), appDir + QStringLiteral("/profiles/__Last.ini")})
        QVERIFY2(!QFileInfo::exists(f) || QFileInfo(f).lastModified() < m_started, qPrintable(f));

    const QString sh = m_tmp.filePath(QStringLiteral("cliConvert/job.sh"));
    // --export writes a shell script instead of running FFmpeg.
    QCOMPARE(RunProgram(Cli(), base + QStringList{QStringLiteral("--export"), sh, good}, &out), 0);
    QVERIFY(ReadBytes(sh).startsWith("#!/bin/sh\n"));
    // A path that doesn't exist gives exit code 1.
    QCOMPARE(RunProgram(Cli(), base + QStringList{m_tmp.filePath(QStringLiteral("nothing-here.mp4"))}, &out), 1);
}

void TestBatch::cliInterruptIsAbort()
{
    if (!QFileInfo(Cli()).isExecutable())
        QSKIP("corvana-cli is not built");
    // Sixty seconds with the slowest preset, so the first file is still encoding when the signal
    // comes.
    const QString first = Clip(QStringLiteral("first.mp4"), 60.0);
    const QString second = Clip(QStringLiteral("second.mp4"));
    const QString dir = QFileInfo(first).absolutePath();
    const QString profile = m_tmp.filePath(QStringLiteral("slow.ini"));
    // H.264 at its slowest, so the first file is still being converted when Ctrl+C arrives.
    WriteBytes(profile, "[AVI]\r\nVideoCodec=H.264\r\n[ADVANCED]\r\nAdditionalParams=-preset veryslow\r\n");
    QProcess cli;
    cli.setProcessChannelMode(QProcess::MergedChannels);
    cli.start(Cli(), {QStringLiteral("--ffmpeg"), FFmpegPath(), QStringLiteral("convert"), QStringLiteral("--profile"),
                      profile, first, second});
    QVERIFY(cli.waitForStarted());
    // Output data appearing shows that FFmpeg is running and writing.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(dir + QStringLiteral("/first.avi")).size() > 0, 30000);
    QElapsedTimer t;
    t.start();
    ::kill(pid_t(cli.processId()), SIGINT);
    QVERIFY(cli.waitForFinished(20000));
    const QString out = QString::fromUtf8(cli.readAll());
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    // The process itself ends normally; exit code 1 reports the aborted batch.
    QCOMPARE(cli.exitCode(), 1);
    QVERIFY2(out.contains(QStringLiteral("Aborted  ") + first), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("Ready    ") + second), qPrintable(out));
    QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/second.avi")));
    // No FFmpeg of this test is left running.
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const QByteArray cmd = ReadBytes(QStringLiteral("/proc/%1/cmdline").arg(pid));
        QVERIFY2(!cmd.contains(QFile::encodeName(first)), cmd.constData());
    }
}

void TestBatch::cliList()
{
    if (!QFileInfo(Cli()).isExecutable())
        QSKIP("corvana-cli is not built");
    const QString a = Clip(QStringLiteral("a.mp4"));
    // A tab in the name; the list must escape it so it doesn't add a column.
    const QString b = Clip(QStringLiteral("tab\there.mp4"));
    // A file with this extension is in the folder as well.
    WriteBytes(QFileInfo(a).absolutePath() + QStringLiteral("/notes.txt"), "x");
    QString out;
    QCOMPARE(RunProgram(Cli(),
                        {QStringLiteral("list"), QStringLiteral("--analysis"), QStringLiteral("quick"),
                         QFileInfo(a).absolutePath()},
                        &out),
             0);
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The header plus three further lines.
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines[0].startsWith(QStringLiteral("No\tFile\tDirectory\tSize\tDuration\tVideo\t")), qPrintable(lines[0]));
    QVERIFY(lines[0].endsWith(QStringLiteral("\tStatus")));
    // 26 tabs: 27 columns, ending with Status.
    QCOMPARE(lines[0].count(QLatin1Char('\t')), 26);
    // The folder's files come in name order.
    const int at = 1;
    QVERIFY(lines[1].contains(QStringLiteral("\ta.mp4\t")));
    const QStringList row = lines[at].split(QLatin1Char('\t'));
    QCOMPARE(row.size(), 27);
    QCOMPARE(row[0], QString::number(at));
    QCOMPARE(row[1], QStringLiteral("a.mp4"));
    QCOMPARE(row[4], QStringLiteral("00:00:01"));
    QCOMPARE(row.last(), QStringLiteral("Ready"));
    // With at = 1 this reads the third line, the tab-named file's row, whose tab is written as
    // backslash and "t".
    QCOMPARE(lines[3 - at].split(QLatin1Char('\t')).value(1), QStringLiteral("tab\\there.mp4"));
    // The test expects "2" in the first column of the last line and "00:00:02" in its duration
    // column.
    QCOMPARE(lines[3].split(QLatin1Char('\t')).value(0), QStringLiteral("2"));
    QCOMPARE(lines[3].split(QLatin1Char('\t')).value(4), QStringLiteral("00:00:02"));
    Q_UNUSED(b);

    // A name that is not UTF-8 (from an old archive) cannot be opened: the program says why.
    for (const char* command : {"list", "convert", "info"}) {
        // The shell builds a name holding byte 0351 octal, invalid as UTF-8, and passes it as the
        // argument after the command; $0 is the program and $1 the command.
        QCOMPARE(RunProgram(QStringLiteral("/bin/sh"),
                            {"-c", "exec \"$0\" \"$1\" \"$(printf 'caf\\351.mp4')\"", Cli(), command}, &out),
                 1);
        // The message shows the byte escaped and gives the encoding as the reason, not a missing
        // file.
        QVERIFY2(out.contains("caf\\xE9.mp4") && out.contains("not valid UTF-8") && !out.contains("no such file"),
                 qPrintable(out));
    }
}

void TestBatch::cliConvertsMusicWithCover()
{
    if (!QFileInfo(Cli()).isExecutable())
        QSKIP("corvana-cli is not built");
    // Music files carry their cover as an "attached pic" video stream with no frame rate.
    const QString dir = m_tmp.filePath(QStringLiteral("cliConvertsMusicWithCover"));
    QDir().mkpath(dir);
    const QString cover = dir + QStringLiteral("/cover.png");
    // One 64×64 frame to serve as the cover.
    QCOMPARE(RunProgram(FFmpegPath(), {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                       "testsrc=size=64x64:rate=1", "-frames:v", "1", cover}),
             0);
    QStringList songs;
    for (const char* name : {"song-a.mp3", "song-b.m4a"}) {
        const QString f = dir + QLatin1Char('/') + QLatin1String(name);
        // Each song gets a one-second tone and the cover as an attached-picture stream.
        QCOMPARE(RunProgram(FFmpegPath(),
                            {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "sine=duration=1", "-i",
                             cover, "-map", "0", "-map", "1", "-c:v", "png", "-disposition:v", "attached_pic", f}),
                 0);
        songs << f;
    }
    const QString profile = m_tmp.filePath(QStringLiteral("music.ini"));
    WriteBytes(profile, "[AVI]\r\n");
    QString out;
    QCOMPARE(RunProgram(Cli(), QStringList{"--ffmpeg", FFmpegPath(), "convert", "--profile", profile} + songs, &out),
             0);
    for (const QString& f : songs) {
        QVERIFY2(out.contains(QStringLiteral("Done  ") + f), qPrintable(out));
        // ".mp3" and ".m4a" both match "\.m..$", so this gives the expected output name.
        QVERIFY(QFileInfo(QString(f).replace(QRegularExpression("\\.m..$"), ".avi")).size() > 0);
    }
    // A frame rate of 0 taken from the cover stream must not end up on FFmpeg's command line.
    QVERIFY2(!out.contains(QStringLiteral("-r 0.000")), qPrintable(out));
}

void TestBatch::cliCommandHelp_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("usage");
    QTest::newRow("command") << "command"
                             << "command [OPTIONS] [FILE]";
    QTest::newRow("info") << "info"
                          << "info FILE...";
    QTest::newRow("tools") << "tools"
                           << "tools";
    QTest::newRow("convert") << "convert"
                             << "convert [OPTIONS] PATH...";
    QTest::newRow("list") << "list"
                          << "list [--analysis MODE] PATH...";
}

void TestBatch::cliCommandHelp()
{
    if (!QFileInfo(Cli()).isExecutable())
        QSKIP("corvana-cli is not built");
    QFETCH(QString, command);
    QFETCH(QString, usage);
    // Help after the command, in its long and short form and after another option.
    for (const QStringList& args : {QStringList{command, "--help"}, QStringList{command, "-h"},
                                    QStringList{command, "--profile", "x.ini", "--help"}}) {
        QString out;
        QCOMPARE(RunProgram(Cli(), args, &out), 0);
        // The usage line comes first and names the command's own arguments.
        QVERIFY2(out.startsWith("Usage: corvana-cli [--ffmpeg PATH] [--mediainfo PATH] " + usage + "\n"),
                 qPrintable(out));
        // Exactly two lines are printed.
        QCOMPARE(out.count('\n'), 2);
    }
}

QTEST_GUILESS_MAIN(TestBatch)
// A stand-in for FFmpeg: "" the real binary, "link" a symbolic link to it, else a shell script running
// `body` with "$FF" naming the real one.
static QString FakeFFmpeg(const QString& dir, const QString& body)
{
    // The data tag with blanks as underscores, so each row has its own name.
    const QString path = dir + QLatin1Char('/') + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');
    // An empty body makes no file and returns the real binary.
    if (body.isEmpty())
        return FFmpegPath();
    if (body == QLatin1String("link")) {
        QFile::link(FFmpegPath(), path);
        return path;
    }
    // FF is single-quoted, so the path is taken literally by the shell.
    WriteBytes(path, ("#!/bin/sh\nFF='" + FFmpegPath() + "'\n" + body + "\n").toUtf8());
    // Made executable by its owner so the program can start it.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    return path;
}

// Processes (zombies excluded) whose command line holds `text`.
static QStringList ProcessesWith(const QByteArray& text)
{
    QStringList found;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray stat = ReadBytes(QStringLiteral("/proc/%1/stat").arg(pid));
        // The state letter follows ") "; zombies have exited and no longer count.
        if (stat.mid(stat.lastIndexOf(')') + 2).startsWith('Z'))
            continue;
        // cmdline holds the arguments separated by NUL bytes; a match anywhere in them counts.
        if (ReadBytes(QStringLiteral("/proc/%1/cmdline").arg(pid)).contains(text))
            found << pid;
    }
    return found;
}

static void WrapperRows()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("sig");
    const QList<QPair<const char*, QString>> kinds{
        {"binary", QString()},
        {"symbolic link", QStringLiteral("link")},
        {"script, exec", QStringLiteral("exec \"$FF\" \"$@\"")},
        // Ignores Ctrl+C and hides the "q" from the encoder, which runs as its child.
        {"script traps INT", QStringLiteral("trap '' INT\n\"$FF\" -nostdin \"$@\"")}};
    // Four ways to run FFmpeg, each with both signals: eight rows.
    for (int sig : {SIGINT, SIGKILL})
        for (const auto& [name, body] : kinds)
            QTest::addRow("%s, %s", name, sig == SIGINT ? "Ctrl+C" : "kill -9") << body << sig;
}

bool TestBatch::StartSlowCliConversion(QProcess& cli, const QString& body, QString& source)
{
    // The clip is named after the data tag, so each row has its own source and output and
    // ProcessesWith finds only this row's processes.
    source = Clip(QStringLiteral("%1.mp4").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_')), 60.0);
    const QString dir = QFileInfo(source).absolutePath();
    const QString ffmpeg = FakeFFmpeg(dir, body);
    const QString profile = m_tmp.filePath(QStringLiteral("slow.ini"));
    WriteBytes(profile, "[AVI]\r\nVideoCodec=H.264\r\n[ADVANCED]\r\nAdditionalParams=-preset veryslow\r\n");
    cli.setProcessChannelMode(QProcess::MergedChannels);
    cli.start(Cli(), {QStringLiteral("--ffmpeg"), ffmpeg, QStringLiteral("convert"), QStringLiteral("--profile"),
                      profile, source});
    if (!cli.waitForStarted())
        return false;
    // Output is the source's base name with ".avi" in the same folder.
    const QString out = QFileInfo(source).path() + QLatin1Char('/') + QFileInfo(source).completeBaseName() + ".avi";
    QElapsedTimer t;
    t.start();
    // Polled in 50 ms steps, for at most 30 s, until FFmpeg has written data.
    while (QFileInfo(out).size() == 0 && t.elapsed() < 30000)
        QTest::qWait(50);
    return QFileInfo(out).size() > 0;
}

void TestBatch::cliStopLeavesNoFFmpeg_data()
{
    WrapperRows();
}

void TestBatch::cliStopLeavesNoFFmpeg()
{
    QFETCH(QString, body);
    QFETCH(int, sig);
    if (!QFileInfo(Cli()).isExecutable())
        QSKIP("corvana-cli is not built");
    QProcess cli;
    QString source;
    QVERIFY(StartSlowCliConversion(cli, body, source));
    QElapsedTimer t;
    t.start();
    ::kill(pid_t(cli.processId()), sig);
    QVERIFY(cli.waitForFinished(20000));
    // A program killed by SIGKILL prints no report, so timing and output are checked only for
    // Ctrl+C.
    if (sig == SIGINT) {
        // Ctrl+C ends the batch within 5 s whatever "ffmpeg" is.
        QVERIFY2(t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        QVERIFY(QString::fromUtf8(cli.readAll()).contains(QStringLiteral("Aborted  ") + source));
    }
    // Killed, the program leaves FFmpeg a SIGTERM (it still closes its file), and a wrapper's group 1 s more.
    QTRY_VERIFY_WITH_TIMEOUT(ProcessesWith(QFile::encodeName(source)).isEmpty(), 5000);
}

#include "test_batch.moc"
