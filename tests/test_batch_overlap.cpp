// The batch's next-file analysis during the current conversion, and several files converting at once
// (corvana-cli convert --jobs): the commands stay those of one file after another, changed or vanished files,
// output names under every policy, and stopping.

#include "batch/batch.h"
#include "core/appparams.h"
#include "core/notifier.h"
#include "encoder/builder.h"
#include "encoder/conrun.h"
#include "encoder/ffanalysis.h"
#include "filelist/filelist.h"

#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <unistd.h>

using namespace crvn;
using namespace crvn::test;

namespace {

struct TRecorder : TBatchObserver
{
    QStringList Records;
    QList<int> FinishedRows;
    void ErrorRecordAdded(const QStringList& lines, int) override { Records << lines.join(QLatin1Char('\n')); }
    void FileFinished(int row, const QString&, TFileOutcome) override { FinishedRows << row; }
};

// A stand-in for FFmpeg: a shell script running `body`, with "$FF" naming the real one.
QString Wrapper(const QString& path, const QString& body)
{
    // The script sets FF first, so that body can run or exec the real binary. Owner execute
    // permission is added to the file's existing permissions so that the batch and QProcess can
    // start the script directly.
    WriteBytes(path, ("#!/bin/sh\nFF='" + FFmpegPath() + "'\n" + body + "\n").toUtf8());
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    return path;
}

// Processes (zombies excluded) whose command line holds `text`.
QStringList ProcessesWith(const QByteArray& text)
{
    QStringList found;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray stat = ReadBytes(QStringLiteral("/proc/%1/stat").arg(pid));
        // In /proc/PID/stat the state letter follows the last ')' and one space, because the
        // command name in parentheses may itself hold ')'. State Z is a zombie, which has exited
        // and only waits to be reaped. An empty read means the process vanished during the scan.
        if (stat.isEmpty() || stat.mid(stat.lastIndexOf(')') + 2).startsWith('Z'))
            continue;
        // In cmdline the arguments are separated by NUL bytes, so a path under the temporary
        // directory matches when any one argument contains it.
        if (ReadBytes(QStringLiteral("/proc/%1/cmdline").arg(pid)).contains(text))
            found << pid;
    }
    return found;
}

// The argument vectors the wrapper logged, one per conversion run (analysis runs, "-i FILE" pairs alone, left
// out).
QList<QStringList> LoggedConversions(const QString& log)
{
    QList<QStringList> runs;
    for (const QString& line : QString::fromUtf8(ReadBytes(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // The wrapper's printf writes the 0x1f separator (octal 037) after each argument, so
        // splitting on it leaves one empty element at the end.
        QStringList args = line.split(QChar(0x1f));
        args.removeLast(); // printf ends every argument with the separator
        // An analysis run is recognised as nothing but "-i FILE" pairs: an even count with "-i" at
        // every even index. Example: [-i, a.mp4] is dropped. [-y, -i, a.mp4, …, out.avi] is kept
        // because args[0] is -y.
        bool analysis = args.size() % 2 == 0;
        for (qsizetype i = 0; i < args.size(); i += 2)
            analysis = analysis && args[i] == QLatin1String("-i");
        if (!analysis)
            runs << args;
    }
    return runs;
}

// One write per line, so that runs at the same time do not mix their lines.
constexpr const char* LoggingBody = "line=$(printf '%s\\037' \"$@\")\nprintf '%s\\n' \"$line\" >> \"$0.log\"\n"
                                    "exec \"$FF\" \"$@\"";

} // namespace

// Drives the batch against the real FFmpeg through wrapper scripts that log or delay runs. If no
// FFmpeg is found, initTestCase skips every test.
class TestBatchOverlap : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sameCommandsAsOneByOne_data();
    void sameCommandsAsOneByOne();
    void fileChangedWhilePreviousConverts_data();
    void fileChangedWhilePreviousConverts();
    void jobsNameOutputsLikeOneByOne_data();
    void jobsNameOutputsLikeOneByOne();
    void cliJobsStopLeavesNoFFmpeg_data();
    void cliJobsStopLeavesNoFFmpeg();

private:
    // Returns a directory for the running test function and data row, emptied on every call.
    QString Dir(const QString& name) const;
    // Loads files into m_list and runs one batch with the given number of simultaneous jobs.
    // Progress and errors are reported to rec.
    TBatchResult Convert(const QStringList& files, const EncoderSettings& es, TRecorder& rec, int jobs = 1);

    // Holds the fixtures, every per-row directory and the TMPDIR used while converting. cleanup
    // requires that no process still names its path.
    QTemporaryDir m_tmp;
    // Fixtures from MakeAnalysisFixtures. sameCommandsAsOneByOne converts all of them, and the one
    // whose name holds 853 serves as the replacement clip.
    QStringList m_fixtures;
    // An MPEG-4 video and AAC audio clip that tests copy to make their inputs.
    QString m_clip;
    // The list the batch driver reads. Convert clears it first so that rows match the files passed
    // in, in the same order.
    TFileList m_list;
    // Installed as the notifier in initTestCase so that messages are collected quietly. init
    // empties it before each test.
    TQuietNotifier m_notes;
};

void TestBatchOverlap::initTestCase()
{
    if (FFmpegPath().isEmpty())
        QSKIP("ffmpeg is not installed");
    QVERIFY(m_tmp.isValid());
    QVERIFY(QDir().mkpath(m_tmp.filePath(QStringLiteral("mixed"))));
    m_fixtures = MakeAnalysisFixtures(m_tmp.filePath(QStringLiteral("mixed")), 1.0);
    QVERIFY(!m_fixtures.isEmpty());
    m_clip = m_tmp.filePath(QStringLiteral("clip.mp4"));
    QVERIFY(MakeClip(m_clip,
                     {QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-c:a"), QStringLiteral("aac")}));
    QVERIFY(QDir().mkpath(m_tmp.filePath(QStringLiteral("systemp"))));
    // TMPDIR points inside the temporary directory, so anything conversions put in the system
    // temporary directory lands where cleanup can inspect it.
    qputenv("TMPDIR", QFile::encodeName(m_tmp.filePath(QStringLiteral("systemp"))));
    SetNotifier(&m_notes);
}

void TestBatchOverlap::init()
{
    // Each test starts from fresh parameters because tests point AppParams.ffmpeg at their own
    // wrapper script.
    InitAppParams(AppParams);
    AppParams.ffmpeg = FFmpegPath();
    AppParams.FileAnalysis = faNone;
    LocateMediaInfoDll(AppParams);
    m_list.ClearFileList();
    m_notes.Messages.clear();
}

void TestBatchOverlap::cleanup()
{
    // Any process still naming the temporary directory, such as a wrapper or FFmpeg a test left
    // behind, fails the test. The driver's RunningProcessId must also be back to 0.
    QVERIFY(ProcessesWith(QFile::encodeName(m_tmp.path())).isEmpty());
    QCOMPARE(RunningProcessId(), 0u);
    // No statistics folder is left behind.
    QVERIFY(
        QDir(m_tmp.filePath(QStringLiteral("systemp"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

QString TestBatchOverlap::Dir(const QString& name) const
{
    // Example: in sameCommandsAsOneByOne, row "AVI, one at a time", Dir("out") gives
    // <tmp>/sameCommandsAsOneByOne/AVI,_one_at_a_time/out. jobsNameOutputsLikeOneByOne rebuilds
    // this same layout to list its outputs.
    const QString dir = m_tmp.filePath(QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('/') +
                                       QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), '_') +
                                       QLatin1Char('/') + name);
    // Removing the directory first means a rerun of the same row starts empty, so output-name
    // collisions can come only from the row's own files.
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    return dir;
}

TBatchResult TestBatchOverlap::Convert(const QStringList& files, const EncoderSettings& es, TRecorder& rec, int jobs)
{
    m_list.ClearFileList();
    for (const QString& f : files)
        if (!m_list.AddToList(f))
            qWarning("not added: %s", qPrintable(f));
    TBatchOptions options;
    options.PauseMs = 0;
    options.Jobs = jobs;
    // The driver is built per call on the shared list and the caller's recorder. Convert returns
    // only after the whole batch has ended.
    TBatchDriver driver(m_list, rec, options);
    return driver.Convert(es);
}

void TestBatchOverlap::sameCommandsAsOneByOne_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("twoPass");
    QTest::addColumn<int>("jobs");
    // The rows cover both format pages, one and two passes, and one, two or three files converting
    // at once.
    QTest::newRow("AVI, one at a time") << int(tsAvi) << false << 1;
    QTest::newRow("MPEG two passes, one at a time") << int(tsMpg) << true << 1;
    QTest::newRow("AVI two passes, two at once") << int(tsAvi) << true << 2;
    QTest::newRow("MPEG, three at once") << int(tsMpg) << false << 3;
}

// Every file's conversion gets the arguments its own analysis, taken on its own, gives.
void TestBatchOverlap::sameCommandsAsOneByOne()
{
    QFETCH(int, page);
    QFETCH(bool, twoPass);
    QFETCH(int, jobs);
    const QString out = Dir(QStringLiteral("out"));
    // The wrapper appends each run's argument vector to <bin>/ffmpeg.log and then hands over to
    // the real FFmpeg.
    AppParams.ffmpeg =
        Wrapper(Dir(QStringLiteral("bin")) + QStringLiteral("/ffmpeg"), QString::fromLatin1(LoggingBody));
    EncoderSettings es;
    SetDefaultParams(es);
    es.pcVideoFormat = TVideoFormatPage(page);
    es.chAviVideo2Pass = es.chMpgVideo2Pass = twoPass;
    es.rbOutDirIsInDir = false;
    es.edOutDir = out;

    // Each fixture is analysed on its own, before the batch runs, to get the command groups one
    // file after another would use.
    QList<TCommandGroups> groups;
    for (const QString& in : m_fixtures)
        groups << BuildCommandGroups(es, GetVideoFileInfo(in, AppParams.ffmpeg));
    // These analyses also went through the wrapper, so the log is deleted to leave only the
    // batch's own runs.
    QFile::remove(AppParams.ffmpeg + QStringLiteral(".log"));

    TRecorder rec;
    const TBatchResult r = Convert(m_fixtures, es, rec, jobs);
    QVERIFY(r.Completed);
    QCOMPARE(r.FilesTotal, m_fixtures.size());
    QList<QStringList> expected;
    const QList<QStringList> logged = LoggedConversions(AppParams.ffmpeg + QStringLiteral(".log"));
    for (int i = 0; i < m_fixtures.size(); ++i) {
        const QString& in = m_fixtures[i];
        // The output goes to out with the input's base name and the page's extension. GetExt with
        // true includes the dot, as TestBuilder shows with ".mpg".
        const QString o = out + QLatin1Char('/') + QFileInfo(in).completeBaseName() + GetExt(es, true);
        // The first run carries pass 1 for two-pass settings. Otherwise it carries 0, which adds
        // no -pass argument.
        expected << CommandArguments(groups[i], in, o, IsTwoPass(es) ? 1 : 0);
        // A failed first pass (the empty file, the text file) skips the second.
        if (const QStringList second = CommandArguments(groups[i], in, o, 2); IsTwoPass(es) && logged.contains(second))
            expected << second;
    }
    // Files converting at once start in any order; one at a time, in list order.
    QList<QStringList> runs = logged;
    // With several jobs, runs start in no fixed order, so both lists are sorted and compared as
    // multisets.
    if (jobs > 1) {
        std::sort(expected.begin(), expected.end());
        std::sort(runs.begin(), runs.end());
    }
    QCOMPARE(runs.size(), expected.size());
    for (qsizetype i = 0; i < runs.size(); ++i)
        QCOMPARE(runs[i].join(QLatin1Char(' ')), expected[i].join(QLatin1Char(' ')));
    // rows is 0, 1, …, n-1. Every jobs value must report files finished in list order.
    QList<int> rows(m_fixtures.size());
    std::iota(rows.begin(), rows.end(), 0);
    QCOMPARE(rec.FinishedRows, rows);
}

void TestBatchOverlap::fileChangedWhilePreviousConverts_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("jobs");
    // $NEXT and $OTHER are read from the environment the test sets, which the wrapper inherits
    // through the batch.
    QTest::newRow("deleted") << QStringLiteral("rm -f \"$NEXT\"") << 1;
    // Copying to a .tmp name and then moving it replaces the next file in one rename, so it is
    // never seen half-written.
    QTest::newRow("replaced by another clip")
        << QStringLiteral("cp \"$OTHER\" \"$NEXT.tmp\"; mv \"$NEXT.tmp\" \"$NEXT\"") << 1;
}

// The first conversion changes the second file after its analysis ahead is done: the second file is converted
// from what it holds then, or recorded as an error when it is gone.
void TestBatchOverlap::fileChangedWhilePreviousConverts()
{
    QFETCH(QString, change);
    QFETCH(int, jobs);
    const QString dir = Dir(QStringLiteral("in"));
    const QString first = dir + QStringLiteral("/first.mp4");
    const QString next = dir + QStringLiteral("/next.mp4");
    QVERIFY(QFile::copy(m_clip, first));
    QVERIFY(QFile::copy(m_clip, next));
    // The replacement is a fixture whose analysis differs from the clip's, so its command can be
    // told apart from one built on the first analysis.
    const QString other = m_fixtures.filter(QStringLiteral("853")).value(0);
    QVERIFY(!other.isEmpty());
    // The conversion of the first file waits until the analysis ahead has surely ended, then changes the next.
    qputenv("NEXT", QFile::encodeName(next));
    qputenv("OTHER", QFile::encodeName(other));
    // The case pattern matches only the first file's conversion, whose arguments hold first.mp4
    // and end in an .avi output. Analysis runs have no .avi and pass straight through. The sleep
    // gives the overlapping analysis of next.mp4 time to end before the change.
    AppParams.ffmpeg = Wrapper(Dir(QStringLiteral("bin")) + QStringLiteral("/ffmpeg"),
                               QStringLiteral("case \"$*\" in *first.mp4*.avi) sleep 2; %1;; esac\n%2")
                                   .arg(change, QString::fromLatin1(LoggingBody)));
    EncoderSettings es;
    SetDefaultParams(es);

    TRecorder rec;
    const TBatchResult r = Convert({first, next}, es, rec, jobs);
    QVERIFY(r.Completed);
    QCOMPARE(m_list.Status(0), QStringLiteral("Done"));
    if (change.startsWith(QLatin1String("rm"))) {
        // A deleted file must give an error status and exactly one error record that names its
        // path.
        QVERIFY(m_list.Status(1).startsWith(QStringLiteral("Error (")));
        QCOMPARE(rec.Records.size(), 1);
        QVERIFY(rec.Records[0].contains(next));
        QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/next.avi"))); // no empty output left
    } else {
        QCOMPARE(m_list.Status(1), QStringLiteral("Done"));
        const TCommandGroups g = BuildCommandGroups(es, GetVideoFileInfo(next, AppParams.ffmpeg));
        const QList<QStringList> logged = LoggedConversions(AppParams.ffmpeg + QStringLiteral(".log"));
        // Two conversion runs are expected, first.mp4 and then the replaced next.mp4.
        // LoggedConversions has already dropped the analysis runs.
        QCOMPARE(logged.size(), 2);
        QCOMPARE(logged[1], CommandArguments(g, next, dir + QStringLiteral("/next.avi")));
        // The replacement's own frame rate, not the first analysis's.
        const TCommandGroups old = BuildCommandGroups(es, GetVideoFileInfo(first, AppParams.ffmpeg));
        QVERIFY(CommandArguments(old, next, dir + QStringLiteral("/next.avi")) != logged[1]);
    }
}

void TestBatchOverlap::jobsNameOutputsLikeOneByOne_data()
{
    QTest::addColumn<int>("policy");
    QTest::addColumn<QStringList>("names");
    const QStringList colliding{QStringLiteral("a.mp4"), QStringLiteral("a.mkv"), QStringLiteral("a.webm"),
                                QStringLiteral("a.avi")};
    const QStringList noSource{QStringLiteral("a.mp4"), QStringLiteral("a.mkv"), QStringLiteral("a.webm")};
    // Policies 0, 1 and 2 are tagged rename, overwrite and skip. The four-file set has every
    // output colliding on a.avi, including a listed source named a.avi. The three-file set
    // collides only among itself.
    for (const auto& [policy, name] : {std::pair{0, "rename"}, {1, "overwrite"}, {2, "skip"}}) {
        QTest::addRow("%s, a listed a.avi", name) << policy << colliding;
        QTest::addRow("%s, no listed a.avi", name) << policy << noSource;
    }
}

// Two files at once name their outputs as one file after another would: the same statuses and files.
void TestBatchOverlap::jobsNameOutputsLikeOneByOne()
{
    QFETCH(int, policy);
    QFETCH(QStringList, names);
    EncoderSettings es;
    SetDefaultParams(es);
    es.cbOutputExists = policy;
    QMap<QString, QByteArray> sources;
    // Copies the clip under every name into a fresh directory, converts with the given job count,
    // and collects one status per row.
    const auto run = [&](const QString& tag, int jobs, QStringList& statuses) {
        const QString dir = Dir(tag);
        QStringList files;
        for (const QString& n : names) {
            QVERIFY(QFile::copy(m_clip, dir + QLatin1Char('/') + n));
            files << dir + QLatin1Char('/') + n;
        }
        TRecorder rec;
        QVERIFY(Convert(files, es, rec, jobs).Completed);
        for (int r = 0; r < m_list.rowCount(); ++r)
            statuses << m_list.Status(r);
        // Every source is untouched.
        for (const QString& f : files)
            QCOMPARE(ReadBytes(f), ReadBytes(m_clip));
    };
    QStringList one;
    QStringList two;
    run(QStringLiteral("one"), 1, one);
    run(QStringLiteral("two"), 2, two);
    QCOMPARE(two, one);
    // Rebuilds Dir's path for this row to reach the "one" and "two" directories.
    const QDir a(m_tmp.filePath(QStringLiteral("jobsNameOutputsLikeOneByOne/") +
                                QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), '_')));
    // Sorted by name so that the listings from the two runs compare entry by entry.
    const QStringList outOne = QDir(a.filePath(QStringLiteral("one"))).entryList(QDir::Files, QDir::Name);
    const QStringList outTwo = QDir(a.filePath(QStringLiteral("two"))).entryList(QDir::Files, QDir::Name);
    QCOMPARE(outTwo, outOne);
    for (const QString& f : outTwo)
        QVERIFY2(QFileInfo(a.filePath(QStringLiteral("two/") + f)).size() > 0, qPrintable(f));
    // With policy 0, tagged rename, and the listed a.avi, the comparison expects four names
    // holding a_00.
    if (policy == 0 && names.size() == 4)
        QCOMPARE(outTwo.filter(QStringLiteral("a_00")).size(), 4); // four distinct outputs
}

void TestBatchOverlap::cliJobsStopLeavesNoFFmpeg_data()
{
    QTest::addColumn<QString>("body");
    // exec makes the wrapper's process become FFmpeg. -re reads input at its native rate, so
    // conversions are still running when the stop arrives.
    QTest::newRow("ffmpeg") << QStringLiteral("exec \"$FF\" -re \"$@\"");
    // Hides the "q" from the encoder, which runs as its child: only the forced stop ends it.
    QTest::newRow("script hides the stop key") << QStringLiteral("trap '' INT\n\"$FF\" -nostdin -re \"$@\"");
}

// Ctrl+C while two files convert ends both FFmpegs, and both files read Aborted.
void TestBatchOverlap::cliJobsStopLeavesNoFFmpeg()
{
    QFETCH(QString, body);
    const QString cliPath = QCoreApplication::applicationDirPath() + QStringLiteral("/corvana-cli");
    if (!QFileInfo(cliPath).isExecutable())
        QSKIP("corvana-cli is not built");
    const QString dir = Dir(QStringLiteral("in"));
    QStringList files;
    for (const char* n : {"one.mp4", "two.mp4", "three.mp4"}) {
        files << dir + QLatin1Char('/') + QLatin1String(n);
        QVERIFY(MakeClip(files.last(), {QStringLiteral("-c:v"), QStringLiteral("mpeg4")}, 60.0, 160, 120, false));
    }
    const QString ffmpeg = Wrapper(Dir(QStringLiteral("bin")) + QStringLiteral("/ffmpeg"), body);
    const QString profile = dir + QStringLiteral("/p.ini");
    // The profile holds only an [AVI] section header. Outputs are expected as .avi files next to
    // their inputs.
    WriteBytes(profile, "[AVI]\r\n");
    QProcess cli;
    cli.setProcessChannelMode(QProcess::MergedChannels);
    // --jobs 2 with three files: two convert at once, and the third can start only when a slot
    // frees.
    cli.start(cliPath,
              QStringList{QStringLiteral("--ffmpeg"), ffmpeg, QStringLiteral("convert"), QStringLiteral("--jobs"),
                          QStringLiteral("2"), QStringLiteral("--profile"), profile} +
                  files);
    QVERIFY(cli.waitForStarted());
    const auto outputOf = [&](int i) {
        return dir + QLatin1Char('/') + QFileInfo(files[i]).completeBaseName() + ".avi";
    };
    // Waits up to 30 s until both first outputs hold data, which shows that two conversions are
    // running before the stop.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(outputOf(0)).size() > 0 && QFileInfo(outputOf(1)).size() > 0, 30000);
    QElapsedTimer t;
    t.start();
    ::kill(pid_t(cli.processId()), SIGINT);
    QVERIFY(cli.waitForFinished(20000));
    // waitForFinished allows 20 s, but the stop must complete within 6 s, so a slow forced stop
    // still fails.
    QVERIFY2(t.elapsed() < 6000, qPrintable(QString::number(t.elapsed())));
    const QString text = QString::fromUtf8(cli.readAll());
    QVERIFY2(text.contains(QStringLiteral("Aborted  ") + files[0]), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Aborted  ") + files[1]), qPrintable(text));
    QVERIFY(!QFileInfo::exists(outputOf(2))); // no further file starts
    // No process naming the input directory may remain, neither a wrapper nor an FFmpeg.
    QVERIFY(ProcessesWith(QFile::encodeName(dir)).isEmpty());
}

QTEST_GUILESS_MAIN(TestBatchOverlap)
#include "test_batch_overlap.moc"
