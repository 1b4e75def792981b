// The console runner with real child processes: byte rules, arguments, exit codes, stop key, clean-up.

#include "core/appparams.h"
#include "encoder/conev.h"
#include "encoder/conrun.h"
#include "encoder/ffanalysis.h"
#include "encoder/stopper.h"

#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QRegularExpression>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

using namespace crvn;
using namespace crvn::test;

namespace {

// Children of this test process, with their state letter from /proc/PID/stat ('Z' for a zombie).
QList<QPair<int, QChar>> OwnChildren()
{
    QList<QPair<int, QChar>> found;
    const QString self = QString::number(::getpid());
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        bool ok = false;
        const int pid = e.toInt(&ok);
        // Entries such as "self" or "sys" are not numbers and are skipped.
        if (!ok)
            continue;
        QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
        // A process may end between the listing and the open; such entries are skipped.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = f.readAll();
        // The command name in parentheses may itself hold blanks or ')', so the fields are split
        // only after the last ')'; field 0 is then the state letter and field 1 the parent's pid.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1] == self.toLatin1())
            found.append({pid, QChar::fromLatin1(fields[0].at(0))});
    }
    return found;
}

// Runs the fake child with `steps` as its argument list and returns the lines RunConsole
// collected; the exit code is written through `code` only when a pointer is given.
QStringList Run(const QStringList& steps, std::uint32_t* code = nullptr)
{
    QStringList lines;
    const std::uint32_t rc = RunConsole(FakeChildPath(), steps, lines);
    if (code)
        *code = rc;
    return lines;
}

// Runs a child with the progress feed installed and clicks Abort after `abortAfterMs`, as a batch would.
struct TAbortedRun
{
    // Exit code as returned by RunConsole, including the 128+signal codes for children ended by a
    // signal.
    std::uint32_t Code = 0;
    // Wall time of the whole run, from start through abort and any termination, used to check the
    // stop timer's delays.
    qint64 Ms = 0;
    // Returned so callers can see whether the abort escalated to TerminateRequested.
    TStopFlags Flags;
};

TAbortedRun RunAndAbort(QObject* context, const QString& exe, const QStringList& args, int abortAfterMs)
{
    TAbortedRun run;
    // Abort only acts while a conversion is marked as running; abortSendsTheStopKeyOnce shows that
    // Abort returns false without it.
    run.Flags.Converting = true;
    TStopControl stop(run.Flags);
    // The stop control is told which program file this run starts; the same path is given to
    // RunConsole below.
    stop.SetFFmpegPath(exe);
    TConevInput state;
    QStringList output;
    TProgressFeed feed(output, state, stop, {});
    // Installing the feed hooks it into the runner for this run, so the child's lines reach
    // `output` through it, as in a batch.
    feed.Install();
    // The click arrives as an event while the child runs.
    QTimer::singleShot(abortAfterMs, context, [&] { stop.Abort(); });
    QElapsedTimer timer;
    timer.start();
    // RunConsole blocks until the child has ended or been given up on, so `timer` covers the abort
    // and everything after it.
    run.Code = RunConsole(exe, args, output);
    run.Ms = timer.elapsed();
    return run;
}

// Processes of the given process group that still run (zombies excluded).
QList<int> GroupMembers(int group)
{
    QList<int> found;
    for (const QString& e : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray stat = ReadBytes(QStringLiteral("/proc/%1/stat").arg(e));
        // After the state letter come the parent pid and then the process group, so fields[2] is
        // compared with `group`; zombies ('Z') are left out because they stay listed until reaped.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields[2].toInt() == group && fields[0] != "Z")
            found << e.toInt();
    }
    return found;
}

// Processes whose command line holds `text`.
QList<int> ProcessesWith(const QByteArray& text)
{
    QList<int> found;
    for (const QString& e : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(QStringLiteral("/proc/%1/cmdline").arg(e));
        // cmdline holds the arguments separated by zero bytes, so `contains` matches `text` inside
        // any single argument; this finds a process by its output file name whatever group it is
        // in.
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text))
            found << e.toInt();
    }
    return found;
}

// A shell script standing in for FFmpeg; `body` runs it with "$FF" naming the real one.
QString WriteWrapper(const QString& path, const QString& body)
{
    // The real FFmpeg path is stored in the shell variable FF, so a `body` that uses "$@" passes
    // the wrapper's own arguments on unchanged.
    WriteBytes(path, ("#!/bin/sh\nFF='" + FFmpegPath() + "'\n" + body + "\n").toUtf8());
    // The owner execute bit lets RunConsole start the script directly through its #! line.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    return path;
}

} // namespace

// QtTest runs every private slot as a test, calling init before and cleanup after each one; the
// _data slots supply the rows for the slot of the same name.
class TestConRun : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void byteRules_data();
    void byteRules();
    void longLinesAreCut_data();
    void longLinesAreCut();
    void appendsToCallersList();
    void callbackAndSinkSeeEveryLine();
    void sinkPausedForQueries();
    void argumentVectorIsPassedUnchanged();
    void exePathWithBlanksAndQuotes();
    void workingFolder();
    void childStartsWithDefaultSignals();
    void exitCodes_data();
    void exitCodes();
    void startFailuresThrow_data();
    void startFailuresThrow();
    void nestedRunIsRefused();
    void throwingCallbackEndsTheChildsGroup();
    void sendToConsole();
    void sendToClosedInputDoesNotKillUs();
    void silentChildLetsEventsRun();
    void silentChildSleepsWithEventWait();
    void childStillRunningAfterClosingOutput();
    void ffmpegConverts();
    void ffmpegStopsOnQ();

    void abortSendsTheStopKeyOnce();
    void stopTimerTerminates_data();
    void stopTimerTerminates();
    void terminateAppMatchesOwnChildrenByFile();
    void abortStopsFFmpeg();
    void hungFFmpegIsKilled();
    void analysesOnWorkersDuringConversion();
    void assemblerIgnoresPieceBorders_data();
    void assemblerIgnoresPieceBorders();
    void wrapperScriptsAreStopped_data();
    void wrapperScriptsAreStopped();
};

void TestConRun::init()
{
    // The line sink, idle handler, event pump and event-wait mode are process-wide settings, so
    // each test starts with none of them, whatever the test before it installed.
    SetConsoleLineSink({});
    SetConsoleIdleHandler({});
    SetEventPump({});
    SetEventWait(false);
}

void TestConRun::cleanup()
{
    // No test may leave a child behind, running or zombie.
    QTRY_VERIFY_WITH_TIMEOUT(OwnChildren().isEmpty(), 3000);
    // A RunningProcessId of 0 and a refused SendToConsole both show that no run is active any
    // more.
    QCOMPARE(RunningProcessId(), 0u);
    QVERIFY(!SendToConsole(QStringLiteral("q")));
}

void TestConRun::byteRules_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("lines");
    // `e` is the empty last entry a run adds once the output ends with a line end, and also the
    // single entry when there is no output at all.
    const QString e;
    QTest::newRow("CR LF lines") << QStringList{"out:a\\r\\nb\\r\\n"} << QStringList{"a", "b", e};
    // A CR without LF goes back to the line's start, so each later frame replaces the one before;
    // only "frame= 3" is kept, and the final CR LF adds the empty tail.
    QTest::newRow("CR redraws") << QStringList{"out:frame= 1\\rframe= 2\\rframe= 3\\r\\n"}
                                << QStringList{"frame= 3", e};
    // The second CR redraws "x" with nothing, so the entry becomes empty; the CR LF then adds a
    // further empty entry.
    QTest::newRow("CR after CR empties the line") << QStringList{"out:a\\r\\nx\\r\\r\\n"} << QStringList{"a", e, e};
    QTest::newRow("no output") << QStringList{} << QStringList{e};
    QTest::newRow("lone LF ends a line") << QStringList{"out:a\\nb\\n"} << QStringList{"a", "b", e};
    QTest::newRow("empty LF line") << QStringList{"out:a\\n\\nb\\n"} << QStringList{"a", e, "b", e};
    QTest::newRow("progress then summary")
        << QStringList{"out:in\\nframe= 1\\rframe= 2\\nvideo:1kB\\n"} << QStringList{"in", "frame= 2", "video:1kB", e};
    // Output that ends without a line end leaves no empty entry after it; "a" is redrawn by "b".
    QTest::newRow("text after CR redraws") << QStringList{"out:a\\rb"} << QStringList{"b"};
    QTest::newRow("unended tail") << QStringList{"out:a\\r\\ntail"} << QStringList{"a", "tail"};
    // Here the last CR keeps "frame= 2" as a line of its own and an empty entry follows, unlike an
    // unended tail.
    QTest::newRow("CR-ended last line kept") << QStringList{"out:frame= 1\\rframe= 2\\r"} << QStringList{"frame= 2", e};
    // Bytes from a zero byte up to the line end are dropped, so "cd" never appears.
    QTest::newRow("zero byte ends the text") << QStringList{"out:ab\\0cd\\r\\n"} << QStringList{"ab", e};
    QTest::newRow("UTF-8") << QStringList{"out:Gr\\xc3\\xb6\\xc3\\x9fe \\xe2\\x82\\xac\\r\\n"}
                           << QStringList{QStringLiteral(u"Größe €"), e};
    QTest::newRow("stderr merged") << QStringList{"out:a\\n", "err:b\\n", "out:c\\n"} << QStringList{"a", "b", "c", e};
    // CR at the end of one read, LF at the start of the next.
    QTest::newRow("CR LF across reads") << QStringList{"out:frame= 1\\r", "sleep:100", "out:\\nnext\\n"}
                                        << QStringList{"frame= 1", "next", e};
}

void TestConRun::byteRules()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, lines);
    QCOMPARE(Run(steps), lines);
}

void TestConRun::longLinesAreCut_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("lines");
    // Each row writes 20480 'x' bytes and expects them to equal `piece`, so the rows assume
    // MaxConsoleLineBytes is 20480.
    const QString piece(MaxConsoleLineBytes, QLatin1Char('x'));
    const QString e;
    QTest::newRow("exactly the limit, CR LF")
        << QStringList{"rep:20480:x", "out:\\r\\nb\\r\\n"} << QStringList{piece, "b", e};
    QTest::newRow("exactly the limit, LF") << QStringList{"rep:20480:x", "out:\\nb\\n"} << QStringList{piece, "b", e};
    QTest::newRow("rest goes on as a new line")
        << QStringList{"rep:20480:x", "out:yyyyy\\r\\n"} << QStringList{piece, "yyyyy", e};
    // 61441 bytes is 3 × 20480 + 1, so three full pieces are cut off and the single remaining "x"
    // becomes the fourth entry.
    QTest::newRow("several pieces") << QStringList{"rep:61441:x", "out:\\r\\n"}
                                    << QStringList{piece, piece, piece, "x", e};
    // A CR-ended piece is redrawn like any CR-ended line.
    QTest::newRow("CR after the cut redraws")
        << QStringList{"rep:20480:x", "out:\\rp1\\rp2\\r\\n"} << QStringList{"p2", e};
    // A cut that falls exactly at the end of the output is followed by the empty tail entry.
    QTest::newRow("cut at the end") << QStringList{"rep:20480:x"} << QStringList{piece, e};
}

void TestConRun::longLinesAreCut()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, lines);
    const QStringList got = Run(steps);
    // Comparing the counts first makes a wrong number of pieces show up as a plain number before
    // the long lists are compared.
    QCOMPARE(got.size(), lines.size());
    QCOMPARE(got, lines);
}

void TestConRun::appendsToCallersList()
{
    QStringList lines{"earlier"};
    // The first line of a run is always added, even when it is CR-ended; nothing is ever cleared.
    RunConsole(FakeChildPath(), {"out:p1\\rp2\\r\\n"}, lines);
    // "p1" is redrawn by "p2", which is appended after the caller's "earlier" instead of replacing
    // it, and the final CR LF adds the empty entry.
    QCOMPARE(lines, (QStringList{"earlier", "p2", ""}));
    // A second run on the same list appends after the first run's entries.
    RunConsole(FakeChildPath(), {"out:next\\n"}, lines);
    QCOMPARE(lines, (QStringList{"earlier", "p2", "", "next", ""}));
}

void TestConRun::callbackAndSinkSeeEveryLine()
{
    QStringList seen;
    std::uint32_t cbPid = 0;
    std::uint32_t runningPid = 0;
    // The sink must receive the same pid as the callback, which is the child's pid.
    SetConsoleLineSink([&](std::uint32_t pid, const QString& line) {
        QCOMPARE(pid, cbPid);
        seen << QStringLiteral("sink:") + line;
    });
    QStringList lines;
    RunConsole(FakeChildPath(), {"out:a\\rb\\r\\n"}, lines, [&](std::uint32_t pid, const QString& line) {
        cbPid = pid;
        // While the callback runs, RunningProcessId reports the child whose line is being
        // delivered.
        if (!runningPid)
            runningPid = RunningProcessId();
        seen << QStringLiteral("cb:") + line;
    });
    // For each line the callback runs before the sink, and both receive redrawn text such as "a",
    // while the collected list keeps only what was left on screen.
    QCOMPARE(seen, (QStringList{"cb:a", "sink:a", "cb:b", "sink:b", "cb:", "sink:"}));
    QVERIFY(cbPid > 0);
    QCOMPARE(runningPid, cbPid);
    QCOMPARE(lines, (QStringList{"b", ""}));

    // A sink may remove itself while it runs (the progress window closing during a run).
    int calls = 0;
    // The sink clears itself on its first line; the count of 1 shows that the removal takes effect
    // before the next line is delivered.
    SetConsoleLineSink([&](std::uint32_t, const QString&) {
        ++calls;
        SetConsoleLineSink({});
    });
    QCOMPARE(Run({"out:a\\nb\\n"}), (QStringList{"a", "b", ""}));
    QCOMPARE(calls, 1);
}

void TestConRun::sinkPausedForQueries()
{
    QStringList sink;
    SetConsoleLineSink([&](std::uint32_t, const QString& line) { sink << line; });
    QStringList callback;
    QStringList lines;
    {
        // A query's lines reach its own list and callback, never the progress display.
        TConsoleSinkPause outer;
        {
            TConsoleSinkPause inner;
        }
        // The query's lines still reach its own list and callback while the sink is paused.
        RunConsole(FakeChildPath(), {"out:version 1\\n"}, lines,
                   [&](std::uint32_t, const QString& line) { callback << line; });
    }
    QCOMPARE(lines, (QStringList{"version 1", ""}));
    QCOMPARE(callback, lines);
    QVERIFY(sink.isEmpty());
    // Once the pause ends, runs feed the sink again.
    QCOMPARE(Run({"out:a\\n"}), (QStringList{"a", ""}));
    QCOMPARE(sink, (QStringList{"a", ""}));
}

void TestConRun::argumentVectorIsPassedUnchanged()
{
    // Each argument would be changed by a shell, a word splitter or an escaping step: blanks,
    // quotes, command substitution, control characters, a line break, non-ASCII text, an empty
    // argument, a glob and a backslash.
    const QStringList args{QStringLiteral("with blanks"),
                           QStringLiteral("\"double\" and 'single' quotes"),
                           QStringLiteral("$(touch injected)"),
                           QStringLiteral("`id`;rm -rf x|y&z>w"),
                           QStringLiteral("-leading-dash"),
                           QStringLiteral("new\nline\rcr"),
                           QStringLiteral(u"ünïcødé ★"),
                           QString(),
                           QStringLiteral("*"),
                           QStringLiteral("back\\slash")};
    QTemporaryDir dir;
    QStringList lines;
    // With "echo" the fake child prints each of its further arguments as the hex of its UTF-8
    // bytes, one per line, so line breaks and CRs inside arguments cannot split the output.
    const std::uint32_t rc = RunConsole(FakeChildPath(), QStringList{"echo"} + args, lines, {}, dir.path());
    QCOMPARE(rc, 0u);
    QStringList expected;
    for (const QString& a : args)
        expected << QString::fromLatin1(a.toUtf8().toHex());
    expected << QString();
    QCOMPARE(lines, expected);
    // "$(touch injected)" would have created this file in the working folder had any shell
    // interpreted the arguments.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("injected"))));
}

void TestConRun::exePathWithBlanksAndQuotes()
{
    QTemporaryDir dir;
    // The folder name mixes blanks, single and double quotes and a command substitution, so the
    // program path itself would break if it were quoted or split.
    const QString folder = dir.filePath(QStringLiteral("a 'b' \"c\" $(d)"));
    QVERIFY(QDir().mkpath(folder));
    const QString exe = folder + QStringLiteral("/fake child");
    QVERIFY(QFile::copy(FakeChildPath(), exe));
    // Owner read and execute are set on the copy so that it can be started.
    QVERIFY(QFile::setPermissions(exe, QFile::ReadOwner | QFile::ExeOwner));
    QStringList lines;
    QCOMPARE(RunConsole(exe, {"out:ok\\n", "exit:4"}, lines), 4u);
    QCOMPARE(lines, (QStringList{"ok", ""}));

    // A relative path names the file from our working folder, whatever the child's working folder.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder));
    lines.clear();
    // "./fake child" is resolved against our own working folder, set just above, even though the
    // child is started in "/" and its pwd prints "/".
    const std::uint32_t rc = RunConsole(QStringLiteral("./fake child"), {"pwd"}, lines, {}, QStringLiteral("/"));
    QDir::setCurrent(before);
    QCOMPARE(rc, 0u);
    QCOMPARE(lines, (QStringList{"/", ""}));
}

void TestConRun::workingFolder()
{
    QTemporaryDir dir;
    // Without a working folder the child starts in AppDir().
    QCOMPARE(Run({"pwd"}).value(0), AppDir());
    QStringList lines;
    RunConsole(FakeChildPath(), {"pwd"}, lines, {}, dir.path());
    // The child reports its resolved folder, so the temporary path is compared in canonical form.
    QCOMPARE(lines.value(0), QDir(dir.path()).canonicalPath());
}

// What the program ignores or blocks is none of the child's business: every signal reaches it with its default
// effect; and it leads a session (and process group) of its own.
void TestConRun::childStartsWithDefaultSignals()
{
    struct sigaction ignore
    {
    };
    // A parent's ignored dispositions survive exec, so RunConsole must reset them for the child to
    // see none ignored.
    ignore.sa_handler = SIG_IGN;
    struct sigaction oldPipe;
    ::sigaction(SIGPIPE, &ignore, &oldPipe);
    // The signal mask is inherited across fork and exec as well, so SIGUSR1 is blocked on the
    // calling thread for the run.
    sigset_t usr1, oldMask;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    ::pthread_sigmask(SIG_BLOCK, &usr1, &oldMask);

    QStringList status, stat;
    RunConsole(QStringLiteral("/bin/cat"), {QStringLiteral("/proc/self/status")}, status);
    RunConsole(QStringLiteral("/bin/cat"), {QStringLiteral("/proc/self/stat")}, stat);
    ::pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    ::sigaction(SIGPIPE, &oldPipe, nullptr);

    // /proc/PID/status has one SigBlk and one SigIgn line; both must be all zeros, and the message
    // shows every Sig line if they are not.
    const QRegularExpression none(QStringLiteral("^Sig(Blk|Ign):\\s+0+$"));
    QVERIFY2(status.filter(none).size() == 2, qPrintable(status.filter(QStringLiteral("Sig")).join(QLatin1Char('|'))));
    // pid (comm) state ppid pgrp session ...
    const QString line = stat.value(0);
    // After the state come ppid, pgrp and session; pgrp and session equal to the pid mean the
    // child leads its own group and session.
    const QStringList after = line.mid(line.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
    // The pid is the first field of /proc/self/stat.
    const QString pid = line.section(QLatin1Char(' '), 0, 0);
    QCOMPARE(after.value(2), pid);
    QCOMPARE(after.value(3), pid);
}

void TestConRun::exitCodes_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<uint>("code");
    QTest::newRow("success") << QStringList{"out:x\\n"} << 0u;
    QTest::newRow("failure") << QStringList{"exit:3"} << 3u;
    QTest::newRow("255") << QStringList{"exit:255"} << 255u;
    // A child ended by a signal is reported as 128 plus the signal number; SIGKILL (9) gives 137.
    QTest::newRow("SIGKILL") << QStringList{"out:x\\n", "raise:9"} << 137u;
    QTest::newRow("SIGTERM") << QStringList{"raise:15"} << 143u;
    QTest::newRow("SIGSEGV") << QStringList{"raise:11"} << 139u;
}

void TestConRun::exitCodes()
{
    QFETCH(QStringList, steps);
    QFETCH(uint, code);
    // Starting from 1234 makes a code that was never written stand out.
    std::uint32_t rc = 1234;
    Run(steps, &rc);
    QCOMPARE(rc, code);

    // Started by a parent that ignores SIGCHLD (which exec keeps): the kernel would reap the child itself and
    // its code be lost.
    struct sigaction ignore
    {
    };
    ignore.sa_handler = SIG_IGN;
    struct sigaction old
    {
    };
    ::sigaction(SIGCHLD, &ignore, &old);
    rc = 1234;
    Run(steps, &rc);
    ::sigaction(SIGCHLD, &old, nullptr);
    QCOMPARE(rc, code);
}

void TestConRun::startFailuresThrow_data()
{
    QTest::addColumn<QString>("exe");
    QTest::addColumn<QString>("workDir");
    QTest::addColumn<int>("err");
    QTest::newRow("missing program") << "/nonexistent/ffmpeg" << QString() << ENOENT;
    QTest::newRow("not on PATH") << "no-such-program-here" << QString() << ENOENT;
    // "NOEXEC" is replaced in the test by a script file that is never made executable.
    QTest::newRow("not executable") << "NOEXEC" << QString() << EACCES;
    // A working folder that does not exist must fail the start just as a missing program does.
    QTest::newRow("missing working folder") << FakeChildPath() << "/nonexistent/folder" << ENOENT;
}

void TestConRun::startFailuresThrow()
{
    QFETCH(QString, exe);
    QFETCH(QString, workDir);
    QFETCH(int, err);
    QTemporaryDir dir;
    if (exe == QLatin1String("NOEXEC")) {
        exe = dir.filePath(QStringLiteral("plain"));
        // The script has a valid #! line but no execute bit, so the start fails with EACCES.
        WriteBytes(exe, "#!/bin/sh\n");
    }
    int sinkCalls = 0;
    // A failed start must not report anything to the progress display.
    SetConsoleLineSink([&](std::uint32_t, const QString&) { ++sinkCalls; });
    QStringList lines{"kept"};
    try {
        RunConsole(exe, {"out:x\\n"}, lines, {}, workDir);
        QFAIL("no error raised");
    } catch (const std::system_error& e) {
        QCOMPARE(e.code().value(), err);
        // The message names the failed start as well as carrying the errno value.
        QVERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral("Cannot start")));
    }
    // A failed start leaves the caller's list exactly as it was.
    QCOMPARE(lines, QStringList{"kept"});
    QCOMPARE(sinkCalls, 0);
}

void TestConRun::nestedRunIsRefused()
{
    int refused = 0;
    QStringList lines;
    RunConsole(FakeChildPath(), {"out:a\\n"}, lines, [&](std::uint32_t, const QString&) {
        QStringList inner;
        try {
            // A run started from inside a running run's callback throws std::system_error with
            // EBUSY instead of starting a second child.
            RunConsole(FakeChildPath(), {}, inner);
        } catch (const std::system_error& e) {
            if (e.code().value() == EBUSY)
                ++refused;
        }
    });
    QCOMPARE(refused, 2); // the line "a" and the last emission
    QCOMPARE(lines, (QStringList{"a", ""}));
}

void TestConRun::throwingCallbackEndsTheChildsGroup()
{
    // A wrapper script whose encoder runs as its child: an error in a line handler abandons the run, and the
    // encoder must not be left behind running on its own.
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("wrapper"));
    // The shell prints a line and then waits on `sleep`, a child of its own in the same process
    // group.
    WriteBytes(script, "#!/bin/sh\necho started\nsleep 30\n");
    QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);
    int group = 0;
    QStringList lines;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, RunConsole(script, {}, lines, [&](std::uint32_t pid, const QString&) {
                                 // Because the child leads its own process group, its pid is also
                                 // the group id.
                                 group = int(pid);
                                 throw std::runtime_error("handler failed");
                             }));
    QVERIFY(group > 0);
    // The callback's exception leaves RunConsole, and within 3 s no member of the group, neither
    // the shell nor its sleep, may still be running.
    QTRY_VERIFY_WITH_TIMEOUT(GroupMembers(group).isEmpty(), 3000);
}

void TestConRun::sendToConsole()
{
    // With no run active there is nobody to send to, so SendToConsole returns false.
    QVERIFY(!SendToConsole(QStringLiteral("q")));
    int sent = 0;
    QElapsedTimer timer;
    timer.start();
    QStringList lines;
    // With "honourq" the fake child answers a "q" on its input by printing "got q" and exiting
    // with 0, so the sleep is cut short and "exit:7" is never reached.
    const std::uint32_t rc = RunConsole(FakeChildPath(), {"honourq", "out:ready\\n", "sleep:20000", "exit:7"}, lines,
                                        [&](std::uint32_t, const QString& line) {
                                            if (line == QLatin1String("ready"))
                                                sent += SendToConsole(QStringLiteral("q")) ? 1 : 0;
                                        });
    QCOMPARE(sent, 1);
    QCOMPARE(rc, 0u);
    QCOMPARE(lines, (QStringList{"ready", "got q", ""}));
    // Stopping must take far less than the 20 s sleep.
    QVERIFY(timer.elapsed() < 15000);
    // Once the run has ended, sending is refused again.
    QVERIFY(!SendToConsole(QStringLiteral("q")));
}

void TestConRun::sendToClosedInputDoesNotKillUs()
{
    bool result = true;
    QStringList lines;
    // "closein" makes the child close its input, so a write to it would raise SIGPIPE;
    // SendToConsole must return false and this test process must survive.
    RunConsole(FakeChildPath(), {"closein", "out:closed\\n", "sleep:300"}, lines,
               [&](std::uint32_t, const QString& line) {
                   if (line == QLatin1String("closed"))
                       result = SendToConsole(QStringLiteral("q"));
               });
    QVERIFY(!result);
}

void TestConRun::silentChildLetsEventsRun()
{
    // The default idle handler lets timers fire while the child prints nothing.
    bool fired = false;
    // The timer can only fire if the runner lets events run while the child sleeps.
    QTimer::singleShot(100, this, [&] { fired = true; });
    std::uint32_t rc = 1;
    Run({"sleep:600"}, &rc);
    QVERIFY(fired);
    QCOMPARE(rc, 0u);

    // An installed idle handler is called about every ConsoleIdleIntervalMs, also while lines keep coming.
    int idleCalls = 0;
    SetConsoleIdleHandler([&] { ++idleCalls; });
    Run({"sleep:500"});
    // The bounds allow half to two and a half times the expected count; for example, an interval
    // of 20 ms gives 500 / 20 = 25 expected calls and accepts 12 to 62.
    const int expected = 500 / ConsoleIdleIntervalMs;
    QVERIFY2(idleCalls >= expected / 2 && idleCalls <= expected * 5 / 2, qPrintable(QString::number(idleCalls)));
    idleCalls = 0;
    QStringList steps;
    // Twenty CR-ended frames 20 ms apart keep output flowing for about 400 ms; the idle handler
    // must still run at least four times.
    for (int i = 0; i < 20; ++i)
        steps << "out:frame\\r"
              << "sleep:20";
    Run(steps);
    QVERIFY2(idleCalls >= 4, qPrintable(QString::number(idleCalls)));

    // The event pump replaces processEvents for callers without an event loop.
    int pumped = 0;
    SetConsoleIdleHandler({});
    // With a pump set and no idle handler, the pump is what gets called while the child is silent,
    // about three times or more in 300 ms.
    SetEventPump([&] { ++pumped; });
    Run({"sleep:300"});
    QVERIFY(pumped >= 3);
}

// As in the window program: while the child is silent the runner sleeps until an event or output comes,
// instead of waking every ConsoleIdleIntervalMs; events, output and the idle handler still get their turn.
void TestConRun::silentChildSleepsWithEventWait()
{
    // In event-wait mode the runner sleeps until an event or child output arrives instead of
    // waking at every idle interval.
    SetEventWait(true);
    int idleCalls = 0;
    SetConsoleIdleHandler([&] {
        ++idleCalls;
        // The handler runs the pending events itself, which is how the timer below gets its turn.
        ProcessPendingEvents();
    });
    bool timerRan = false;
    QTimer::singleShot(50, [&] { timerRan = true; });
    const QStringList lines = Run({"sleep:600", "out:one\\n", "sleep:600", "out:two\\n"});
    QCOMPARE(lines, (QStringList{"one", "two", ""}));
    QVERIFY(timerRan);
    // Polling would call it about 60 times in 1.2 s.
    QVERIFY2(idleCalls >= 4 && idleCalls < 25, qPrintable(QString::number(idleCalls)));

    // Waiting for the child's end after it closed its output sleeps too.
    idleCalls = 0;
    std::uint32_t rc = 0;
    // "closeout" ends the child's output at once; the runner then waits for the child to exit, and
    // it must sleep through that wait as well.
    Run({"closeout", "sleep:600"}, &rc);
    QCOMPARE(rc, 0u);
    QVERIFY2(idleCalls >= 2 && idleCalls < 15, qPrintable(QString::number(idleCalls)));
}

void TestConRun::childStillRunningAfterClosingOutput()
{
    QElapsedTimer timer;
    timer.start();
    std::uint32_t rc = 0;
    // The child closes its output and keeps sleeping for 6 s; the runner stops waiting after about
    // 5 s and returns StillActiveExitCode instead of the child's code.
    const QStringList lines = Run({"out:bye\\n", "closeout", "sleep:6000"}, &rc);
    const qint64 ms = timer.elapsed();
    QCOMPARE(rc, StillActiveExitCode);
    QCOMPARE(lines, (QStringList{"bye", ""}));
    // The window of 4900 to 5900 ms checks that the runner neither gives up early nor waits for
    // the child's full 6 s.
    QVERIFY2(ms >= 4900 && ms < 5900, qPrintable(QString::number(ms)));
    // The child still runs now; cleanup() checks that it is reaped once it ends.
    QCOMPARE(OwnChildren().size(), 1);
}

void TestConRun::ffmpegConverts()
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.mp4"));
    // A 2-second clip serves as input for a real conversion.
    QVERIFY(MakeClip(in, {"-c:v", "mpeg4", "-c:a", "aac"}, 2.0));
    // An output name that a shell or a word splitter would mangle.
    const QString out = dir.filePath(QStringLiteral("-o \"out\" $(x); 'y'.avi"));
    QStringList lines;
    const std::uint32_t rc =
        RunConsole(FFmpegPath(), {"-y", "-i", in, "-c:v", "mpeg4", "-c:a", "mp2", out}, lines, {}, dir.path());
    QCOMPARE(rc, 0u);
    QVERIFY(QFileInfo(out).size() > 0);
    // Exactly the input and the output exist, so no part of the name was taken as a separate file
    // or option.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    // The last progress report, which the test expects at 50 frames with size and speed, must be
    // found after the first entry.
    const int progress = lines.indexOf(QRegularExpression(QStringLiteral("frame=\\s*50 .*Lsize=.*speed=.*")));
    QVERIFY2(progress > 0, qPrintable(lines.join('\n')));
    // FFmpeg's summary line follows straight after the final progress report.
    QVERIFY(lines.at(progress + 1).contains(QStringLiteral("muxing overhead:")));
    QCOMPARE(lines.last(), QString());
    QCOMPARE(lines.filter(QStringLiteral("frame=")).size(), 1); // CR-redrawn progress stays one line
}

void TestConRun::ffmpegStopsOnQ()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.avi"));
    int sent = 0;
    QElapsedTimer timer;
    timer.start();
    QStringList lines;
    const std::uint32_t rc =
        RunConsole(FFmpegPath(), {"-y", "-re", "-f", "lavfi", "-i", "testsrc=duration=60", "-c:v", "mpeg4", out}, lines,
                   [&](std::uint32_t, const QString& line) {
                       // `!sent` sends "q" only on the first progress line.
                       if (!sent && line.startsWith(QLatin1String("frame=")))
                           sent += SendToConsole(QStringLiteral("q")) ? 1 : 0;
                   });
    QCOMPARE(sent, 1);
    // FFmpeg ends normally after "q", so the code is 0 and the output file holds what was encoded
    // so far.
    QCOMPARE(rc, 0u);
    QVERIFY(timer.elapsed() < 30000);
    QVERIFY(QFileInfo(out).size() > 0);
}

void TestConRun::abortSendsTheStopKeyOnce()
{
    TStopFlags flags;
    flags.Converting = true;
    TStopControl stop(flags);
    QStringList lines;
    // "countq:800" makes the fake child count the "q" keys it reads during 800 ms and print the
    // total.
    RunConsole(FakeChildPath(), {"out:ready\\n", "countq:800"}, lines, [&](std::uint32_t, const QString& line) {
        if (line == QLatin1String("ready")) {
            QVERIFY(stop.Abort());
            // A second Abort still returns true, but the output shows that only one "q" reached
            // the child.
            QVERIFY(stop.Abort());
        }
    });
    QCOMPARE(lines, (QStringList{"ready", "q count 1", ""}));
    QVERIFY(flags.AbortRequested);
    // The first Abort sets AbortRequested and starts the stop timer; termination is not yet
    // requested.
    QVERIFY(stop.TimerEnabled());
    QVERIFY(!flags.TerminateRequested);
    // Reset clears the request and stops the timer.
    stop.Reset();
    QVERIFY(!flags.AbortRequested && !stop.TimerEnabled());

    // Without a batch the button only closes the window.
    TStopFlags idle;
    TStopControl idleStop(idle);
    // Without Converting set, Abort returns false and changes nothing.
    QVERIFY(!idleStop.Abort());
    QVERIFY(!idle.AbortRequested);
    QVERIFY(!idleStop.TimerEnabled());
}

void TestConRun::stopTimerTerminates_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<uint>("code");
    QTest::addColumn<bool>("terminated");
    QStringList chatty;
    for (int i = 0; i < 300; ++i)
        chatty << QStringLiteral("out:frame= %1\\r").arg(i) << "sleep:100";
    QTest::newRow("honours q") << QStringList{"honourq", "sleep:30000"} << 0u << false;
    // A child that ignores "q" is sent SIGTERM once the timer runs out, giving 143.
    QTest::newRow("silent, ignores q") << QStringList{"sleep:30000"} << 143u << true;
    // A child that also ignores SIGTERM is killed, giving 137.
    QTest::newRow("silent, ignores q and SIGTERM") << QStringList{"ignoreterm", "sleep:30000"} << 137u << true;
    QTest::newRow("printing, ignores q") << chatty << 143u << true;
}

void TestConRun::stopTimerTerminates()
{
    QFETCH(QStringList, steps);
    QFETCH(uint, code);
    QFETCH(bool, terminated);
    const TAbortedRun run = RunAndAbort(this, FakeChildPath(), steps, 200);
    QCOMPARE(run.Code, code);
    QCOMPARE(run.Flags.TerminateRequested, terminated);
    QVERIFY(run.Flags.AbortRequested);
    if (terminated)
        QVERIFY2(run.Ms >= 200 + TStopControl::AbortTimerMs && run.Ms < 8000, qPrintable(QString::number(run.Ms)));
    else
        QVERIFY2(run.Ms < 2000, qPrintable(QString::number(run.Ms)));
}

void TestConRun::terminateAppMatchesOwnChildrenByFile()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("link to child"));
    // The link is a different path to the same file as the running child.
    QVERIFY(QFile::link(FakeChildPath(), link));
    // With nothing running, TerminateApp finds nothing and returns false.
    QVERIFY(!TerminateApp(FakeChildPath())); // nothing runs
    bool other = true, empty = true, same = false;
    std::uint32_t rc = 0;
    QStringList lines;
    rc = RunConsole(FakeChildPath(), {"out:ready\\n", "sleep:20000"}, lines, [&](std::uint32_t, const QString& line) {
        if (line != QLatin1String("ready"))
            return;
        other = TerminateApp(FFmpegPath());
        empty = TerminateApp(QString());
        // Only the link matches, since it leads to the running file; another program or an empty
        // path does not.
        same = TerminateApp(link);
    });
    QVERIFY(!other);
    QVERIFY(!empty);
    QVERIFY(same);
    // TerminateApp ends the child with SIGTERM, so the run returns 143.
    QCOMPARE(rc, 143u);
}

void TestConRun::abortStopsFFmpeg()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.avi"));
    // The click comes after 1 s of real-time encoding; FFmpeg reads the "q" and ends by itself.
    const TAbortedRun run = RunAndAbort(
        this, FFmpegPath(), {"-y", "-re", "-f", "lavfi", "-i", "testsrc=duration=60", "-c:v", "mpeg4", out}, 1000);
    QCOMPARE(run.Code, 0u);
    QVERIFY(!run.Flags.TerminateRequested);
    QVERIFY(run.Ms < 10000);
    QVERIFY(QFileInfo(out).size() > 0);
}

void TestConRun::hungFFmpegIsKilled()
{
    // FFmpeg blocked opening a pipe that nobody writes reads no "q" and prints nothing.
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("input"));
    // Opening a FIFO for reading blocks until a writer appears, and none ever does.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const TAbortedRun run = RunAndAbort(
        this, FFmpegPath(), {"-y", "-f", "s16le", "-i", fifo, dir.filePath(QStringLiteral("out.wav"))}, 500);
    // Either code is accepted, as long as the stop timer had to request termination.
    QVERIFY2(run.Code == 137u || run.Code == 255u, qPrintable(QString::number(run.Code)));
    QVERIFY(run.Flags.TerminateRequested);
    QVERIFY(run.Ms < 10000);
}

void TestConRun::analysesOnWorkersDuringConversion()
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.mp4"));
    const QString b = dir.filePath(QStringLiteral("b.mkv"));
    const QString in = dir.filePath(QStringLiteral("in.mp4"));
    QVERIFY(MakeClip(a, {"-c:v", "libx264", "-c:a", "aac"}, 1.0, 320, 240));
    QVERIFY(MakeClip(b, {"-c:v", "mpeg4", "-c:a", "mp2"}, 2.0, 640, 360, false));
    QVERIFY(MakeClip(in, {"-c:v", "mpeg4", "-c:a", "aac"}, 4.0, 640, 360));
    // The expected results are taken once, before any conversion runs, and the checks below
    // confirm the two clips differ.
    const TVideoFileInfo wantA = GetVideoFileInfo(a, FFmpegPath());
    const TVideoFileInfo wantB = GetVideoFileInfo(b, FFmpegPath());
    QCOMPARE(wantA.VideoStreams[0].Width, 320);
    QCOMPARE(wantB.VideoStreams[0].Width, 640);
    QCOMPARE(wantB.NumberOfAudioStreams, 0);

    // The conversion's sink and idle handler must see none of the analyses' lines nor run on their threads.
    const std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<int> foreignCalls{0};
    QStringList sinkLines;
    SetConsoleLineSink([&](std::uint32_t, const QString& line) {
        // Any sink or idle call made from a worker thread counts as foreign.
        foreignCalls += std::this_thread::get_id() != mainThread;
        sinkLines << line;
    });
    SetConsoleIdleHandler([&] { foreignCalls += std::this_thread::get_id() != mainThread; });
    std::atomic<bool> converting{true};
    std::atomic<int> wrong{0}, done{0};
    auto worker = [&](const QString& file, const TVideoFileInfo& want) {
        // Analyses keep starting until the conversion has ended.
        do {
            const TVideoFileInfo got = GetVideoFileInfo(file, FFmpegPath());
            wrong += !(got == want);
            ++done;
        } while (converting);
    };
    std::thread t1(worker, a, std::cref(wantA));
    std::thread t2(worker, b, std::cref(wantB));
    QStringList lines;
    // The slow x264 preset keeps the conversion running long enough for analyses to overlap it.
    const std::uint32_t rc = RunConsole(
        FFmpegPath(), {"-y", "-i", in, "-c:v", "libx264", "-preset", "slow", dir.filePath(QStringLiteral("out.mp4"))},
        lines);
    converting = false;
    t1.join();
    t2.join();
    QCOMPARE(rc, 0u);
    QVERIFY(done >= 4);
    QCOMPARE(wrong.load(), 0);
    QCOMPARE(foreignCalls.load(), 0);
    // The sink also receives redrawn lines that the list drops, so it has at least as many lines
    // as the list.
    QVERIFY(sinkLines.size() >= lines.size());
    // Both views must hold only the conversion's own "Input #0" and never the analysed files'
    // names.
    for (const QStringList& seen : {lines, sinkLines})
        QVERIFY(seen.filter(QStringLiteral("Input #0")).size() == 1 && seen.filter(a).isEmpty() &&
                seen.filter(b).isEmpty());
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("out.mp4"))).size() > 0);
}

void TestConRun::assemblerIgnoresPieceBorders_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    const QString e;
    const QByteArray x(MaxConsoleLineBytes, 'x');
    const QString piece = QString::fromLatin1(x);
    QTest::newRow("CR LF and lone LF") << QByteArray("a\r\nb\nc\r\n") << QStringList{"a", "b", "c", e};
    QTest::newRow("CR redraws, CR CR empties") << QByteArray("f1\rf2\r\nx\r\r\n") << QStringList{"f2", e, e};
    QTest::newRow("nothing") << QByteArray() << QStringList{e};
    QTest::newRow("unended tail, CR-ended last line") << QByteArray("a\rb\nf1\rf2\r") << QStringList{"b", "f2", e};
    // The length 10 is given because the literal holds a zero byte; the lone 0xff byte becomes
    // U+FFFD, while the next two bytes decode to "ö".
    QTest::newRow("zero byte, bad UTF-8")
        << QByteArray("ab\0cd\n\xff\xc3\xb6\n", 10) << QStringList{"ab", QStringLiteral(u"\ufffdö"), e};
    QTest::newRow("cut, CR LF") << x + "\r\nb\n" << QStringList{piece, "b", e};
    QTest::newRow("cut, rest new") << x + "yy\n" << QStringList{piece, "yy", e};
    QTest::newRow("cut, CR redraws") << x + "\rp1\rp2\n" << QStringList{"p2", e};
    // Two cuts in a row, the second falling at the end, give two pieces and the empty tail.
    QTest::newRow("two cuts, at the end") << x + x << QStringList{piece, piece, e};
}

void TestConRun::assemblerIgnoresPieceBorders()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    // Whole, byte by byte, and in pieces that split CR LF pairs and UTF-8 sequences.
    for (std::size_t chunk : {std::size_t(0), std::size_t(1), std::size_t(3), std::size_t(4096)})
        QCOMPARE(AssembleConsoleLines(bytes, chunk), lines);

    // The emissions themselves: every line once, redraws flagged.
    QList<QPair<QString, bool>> emitted;
    // The flag is true when the text starts a new entry and false when it replaces the previous
    // one: "p2" redraws "p1" and is emitted with false.
    TLineAssembler a([&](const QString& t, bool n) { emitted.append({t, n}); });
    a.Feed("p1\rp2\r\nq\n", 10);
    a.Finish();
    QCOMPARE(emitted, (QList<QPair<QString, bool>>{{"p1", true}, {"p2", false}, {"q", true}, {"", true}}));
}

void TestConRun::wrapperScriptsAreStopped_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("honoursQ");
    // -nostdin: the encoder reads no "q", as a wrapper that redirects its input would have it.
    QTest::newRow("exec") << QStringLiteral("exec \"$FF\" \"$@\"") << true;
    // Here the shell stays in place, and FFmpeg runs as its child still reading the "q" through
    // the shared input.
    QTest::newRow("child, reads q") << QStringLiteral("\"$FF\" \"$@\"") << true;
    // With -nostdin FFmpeg never reads the "q", so the stop timer must end the group.
    QTest::newRow("child, no q") << QStringLiteral("\"$FF\" -nostdin \"$@\"") << false;
    // The shell ignores SIGINT and waits for an encoder started in the background.
    QTest::newRow("traps INT, background child")
        << QStringLiteral("trap '' INT\n\"$FF\" -nostdin \"$@\" &\nwait") << false;
    // A shell that ignores SIGINT and SIGTERM must still be stopped along with its encoder.
    QTest::newRow("traps INT and TERM") << QStringLiteral("trap '' INT TERM\n\"$FF\" -nostdin \"$@\"") << false;
}

void TestConRun::wrapperScriptsAreStopped()
{
    QFETCH(QString, body);
    QFETCH(bool, honoursQ);
    QTemporaryDir dir;
    const QString wrapper = WriteWrapper(dir.filePath(QStringLiteral("ffmpeg")), body);
    const QString out = dir.filePath(QStringLiteral("out.avi"));
    int group = 0;
    // At 500 ms the run is active, and its pid is also the id of its process group.
    QTimer::singleShot(500, this, [&] { group = int(RunningProcessId()); });
    const TAbortedRun run = RunAndAbort(
        this, wrapper, {"-y", "-re", "-f", "lavfi", "-i", "testsrc=duration=60", "-c:v", "mpeg4", out}, 1000);
    QVERIFY(group > 0);
    // Termination is requested exactly in the rows where the encoder cannot see the "q".
    QCOMPARE(run.Flags.TerminateRequested, !honoursQ);
    QVERIFY2(run.Ms < 8000, qPrintable(QString::number(run.Ms)));
    // No member of the wrapper's group may still be running after the run returns.
    QVERIFY(GroupMembers(group).isEmpty());
    // This also catches an encoder that would have left the group, by looking for the output file
    // name in every command line.
    QVERIFY(ProcessesWith(QFile::encodeName(out)).isEmpty());
}

QTEST_GUILESS_MAIN(TestConRun)
#include "test_conrun.moc"
