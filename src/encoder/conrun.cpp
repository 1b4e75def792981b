#include "encoder/conrun.h"

#include "core/appparams.h"
#include "encoder/lineassembler.h"
#include "encoder/orphanguard.h"
#include "encoder/procstat.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace crvn {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int ExitWaitMs = 5000;
constexpr int KillGraceMs = 1000;
constexpr int ReadBufferBytes = 64 * 1024;
constexpr int ReadGatherMs = 10;
// At most this much is read before pending events get their turn.
constexpr std::size_t MaxReadPerWake = 1024 * 1024;
// The output pipe's size: FFmpeg's burstiest output (its debug log) never fills it between two reads.
constexpr int OutputPipeBytes = 1024 * 1024;

[[noreturn]] void ThrowErrno(int err, const QString& what)
{
    throw std::system_error(err, std::generic_category(), what.toStdString());
}

class UniqueFd
{
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { Reset(); }
    int Get() const { return m_fd; }
    void Reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

// A close-on-exec pipe whose ends never land on 0, 1 or 2, so dup2 in the child always copies.
void MakePipe(UniqueFd& readEnd, UniqueFd& writeEnd)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        ThrowErrno(errno, QStringLiteral("Cannot create a pipe"));
    for (int& fd : fds) {
        if (fd > 2)
            continue;
        const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
        const int err = errno;
        ::close(fd);
        fd = high;
        if (high < 0) {
            ::close(fds[0] == high ? fds[1] : fds[0]);
            ThrowErrno(err, QStringLiteral("Cannot create a pipe"));
        }
    }
    readEnd.Reset(fds[0]);
    writeEnd.Reset(fds[1]);
}

// A descriptor that becomes readable when the process ends; -1 where the kernel lacks it.
int OpenPidFd(pid_t pid)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

// Runs in the new child, which shares our memory until it execs (CLONE_VM | CLONE_VFORK): raw system calls
// only, nothing that takes a lock or touches the program's state; signals stay blocked until every handler is
// the default one.
struct TChildStart
{
    const char* Path;
    char* const* Argv;
    const char* Dir;
    int In, Out, ErrPipe;
    pid_t Parent;
};

[[noreturn]] __attribute__((no_sanitize("address", "undefined"))) void ChildExit(int errPipe, int err)
{
    [[maybe_unused]] const long n = ::syscall(SYS_write, errPipe, &err, sizeof err);
    ::syscall(SYS_exit_group, 127);
    __builtin_unreachable();
}

__attribute__((no_sanitize("address", "undefined"))) int ExecChild(void* arg)
{
    const TChildStart& c = *static_cast<const TChildStart*>(arg);
    // The kernel's own sigaction record: SIG_DFL, no flags, nothing masked.
    struct
    {
        void* Handler = nullptr;
        unsigned long Flags = 0;
        void* Restorer = nullptr;
        unsigned long Mask = 0;
    } dfl;
    for (int sig = 1; sig < NSIG; ++sig)
        if (sig != SIGKILL && sig != SIGSTOP)
            ::syscall(SYS_rt_sigaction, sig, &dfl, nullptr, sizeof dfl.Mask);
    // The child never outlives the program (strictly: the forking thread, the run's own; a child left running
    // after its run, see ReapLater, also gets SIGTERM should that thread end).
    ::syscall(SYS_prctl, PR_SET_PDEATHSIG, SIGTERM, 0, 0, 0);
    if (::syscall(SYS_getppid) != c.Parent)
        ::syscall(SYS_exit_group, 127);
    // Detached from the terminal: a Ctrl+C meant for the program does not reach FFmpeg directly. The child
    // also leads a process group of its own, so a forced stop reaches a wrapper script's encoder too.
    ::syscall(SYS_setsid);
    const unsigned long none = 0;
    ::syscall(SYS_rt_sigprocmask, SIG_SETMASK, &none, nullptr, sizeof none);
    if (::syscall(SYS_chdir, c.Dir) != 0)
        ChildExit(c.ErrPipe, errno);
    if (::syscall(SYS_dup2, c.In, 0) < 0 || ::syscall(SYS_dup2, c.Out, 1) < 0 || ::syscall(SYS_dup2, c.Out, 2) < 0)
        ChildExit(c.ErrPipe, errno);
    // Descriptors other code opened without close-on-exec must not leak into FFmpeg.
    ::syscall(SYS_close_range, 3, ~0U, CLOSE_RANGE_CLOEXEC);
    ::syscall(SYS_execve, c.Path, c.Argv, environ);
    ChildExit(c.ErrPipe, errno);
}

// Starts the child the way posix_spawn does: it borrows our memory instead of copying it, which a fork of a
// program of our size (Qt, the MediaInfo library, thread stacks) would cost milliseconds of page tables
// for, on every file. We wait (CLONE_VFORK) until it has exec'd or failed.
pid_t StartChild(TChildStart& start)
{
    constexpr std::size_t StackBytes = 64 * 1024;
    void* stack = ::mmap(nullptr, StackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED)
        return -1;
    sigset_t all, old;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &old);
    const pid_t pid =
        ::clone(ExecChild, static_cast<char*>(stack) + StackBytes, CLONE_VM | CLONE_VFORK | SIGCHLD, &start);
    const int err = errno;
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    ::munmap(stack, StackBytes);
    errno = err;
    return pid;
}

// A child we can no longer wait for is reaped as soon as it ends, so it never stays a zombie. With endGroup it
// is ended first, together with its process group (a wrapper script's encoder), SIGKILL after the grace.
void ReapLater(pid_t pid, bool endGroup = false)
{
    std::thread([pid, endGroup] {
        if (endGroup)
            EndProcessGroup(pid, KillGraceMs); // the unreaped leader keeps the group's id from being reused
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        ReleaseProcessGroup(pid);
    }).detach();
}

std::uint32_t ExitCodeOf(int status)
{
    if (WIFEXITED(status))
        return static_cast<std::uint32_t>(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return 128u + static_cast<std::uint32_t>(WTERMSIG(status));
    return StillActiveExitCode;
}

// A parent that ignored SIGCHLD (or set SA_NOCLDWAIT) passes that on through exec; the kernel then reaps our
// children itself and every exit code is lost. Children are waited for by id here, so the default serves.
void KeepChildrenWaitable()
{
    struct sigaction sa;
    if (::sigaction(SIGCHLD, nullptr, &sa) != 0)
        return;
    if (sa.sa_handler == SIG_IGN) {
        sa.sa_handler = SIG_DFL;
        sa.sa_flags &= ~SA_SIGINFO;
    } else if (!(sa.sa_flags & SA_NOCLDWAIT)) {
        return;
    }
    sa.sa_flags &= ~SA_NOCLDWAIT;
    ::sigaction(SIGCHLD, &sa, nullptr);
}

bool OnApplicationThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

} // namespace

struct TConsoleRunnerState
{
    explicit TConsoleRunnerState(bool pumpEvents) : PumpEvents(pumpEvents) {}

    const bool PumpEvents;
    // Pid and Input are read by Send, TerminateChild and ProcessId from other threads.
    mutable std::mutex Mutex;
    pid_t Pid = 0;  ///< 0 once the child has been reaped
    int Input = -1; ///< write end of the child's standard input
    ConsoleLineCallback LineSink;
    int SinkPauses = 0;
    std::function<void()> IdleHandler;

    // The handler is called through a copy: an event it lets run may replace or remove it meanwhile.
    void RunIdle()
    {
        if (const auto handler = IdleHandler)
            handler();
        else if (PumpEvents && OnApplicationThread())
            ProcessPendingEvents();
    }

    // Waits up to timeoutMs for `fd` with the window's events running meanwhile, where this runner lets them
    // through and an event wait is installed; false when the caller must poll instead.
    bool WaitWithEvents(int fd, int timeoutMs) const
    {
        return PumpEvents && WaitForEvents(timeoutMs, fd);
    }

    // From the start of a run until its last line is out (the child may be reaped already).
    bool Busy() const
    {
        const std::lock_guard lock(Mutex);
        return Input >= 0;
    }

    void SetRunning(pid_t pid, int input)
    {
        const std::lock_guard lock(Mutex);
        Pid = pid;
        Input = input;
    }
};

namespace {

// Owns the running child for one run: clears the runner's state and never leaves a child unreaped.
class TRunGuard
{
public:
    explicit TRunGuard(TConsoleRunnerState& state) : m_state(state) {}
    ~TRunGuard()
    {
        pid_t pid;
        {
            const std::lock_guard lock(m_state.Mutex);
            pid = m_state.Pid;
            m_state.Pid = 0;
            m_state.Input = -1;
        }
        if (pid > 0) {
            // Left by an exception: stop the child with its group and let it be reaped when it ends.
            ReapLater(pid, true);
        }
        Output.Reset();
        Input.Reset();
    }
    UniqueFd Output;
    UniqueFd Input;

private:
    TConsoleRunnerState& m_state;
};

// Waits up to ExitWaitMs for the child, letting events run; returns its exit code or StillActiveExitCode.
// The child counts as reaped (Pid 0) from the moment its id may no longer be signalled.
std::uint32_t WaitForExit(TConsoleRunnerState& state, pid_t pid, const UniqueFd& pidfd, Clock::time_point& lastIdle)
{
    const auto deadline = Clock::now() + milliseconds(ExitWaitMs);
    for (;;) {
        {
            int status = 0;
            const std::lock_guard lock(state.Mutex);
            const pid_t r = ::waitpid(pid, &status, WNOHANG);
            if (r == pid) {
                state.Pid = 0;
                ReleaseProcessGroup(pid);
                return ExitCodeOf(status);
            }
            if (r < 0 && errno != EINTR) {
                state.Pid = 0;
                ReleaseProcessGroup(pid);
                return StillActiveExitCode; // not ours to wait for any more; nothing left to reap
            }
        }
        const auto now = Clock::now();
        if (now >= deadline) {
            {
                const std::lock_guard lock(state.Mutex);
                state.Pid = 0;
            }
            ReapLater(pid);
            return StillActiveExitCode;
        }
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - now).count();
        if (pidfd.Get() >= 0 &&
            state.WaitWithEvents(pidfd.Get(), static_cast<int>(std::min<long long>(left, ConsoleEventWaitMs)))) {
            lastIdle = Clock::now();
            state.RunIdle();
            continue;
        }
        const int slice = static_cast<int>(std::min<long long>(left, ConsoleIdleIntervalMs));
        if (pidfd.Get() >= 0) {
            pollfd p{pidfd.Get(), POLLIN, 0};
            ::poll(&p, 1, slice);
        } else {
            ::usleep(static_cast<useconds_t>(std::min(slice, 5)) * 1000);
        }
        if (Clock::now() - lastIdle >= milliseconds(ConsoleIdleIntervalMs)) {
            lastIdle = Clock::now();
            state.RunIdle();
        }
    }
}

} // namespace

TConsoleRunner::TConsoleRunner(bool pumpEvents) : m_d(std::make_unique<TConsoleRunnerState>(pumpEvents)) {}

TConsoleRunner::~TConsoleRunner() = default;

std::uint32_t TConsoleRunner::Run(const QString& exe, const QStringList& args, QStringList& lines,
                                  const ConsoleLineCallback& callback, const QString& workDir)
{
    if (m_d->Busy())
        ThrowErrno(EBUSY, QStringLiteral("Another program is still running: %1").arg(exe));
    // A relative path is taken from our working folder, not from the child's.
    QString program = QFileInfo(exe).absoluteFilePath();
    if (!exe.contains(QLatin1Char('/'))) {
        program = QStandardPaths::findExecutable(exe);
        if (program.isEmpty())
            ThrowErrno(ENOENT, QStringLiteral("Cannot start %1").arg(exe));
    }
    QString dir = workDir.isEmpty() ? AppDir() : workDir;
    if (dir.isEmpty())
        dir = QStringLiteral("/");

    // Everything the child needs is prepared before fork: after it only async-signal-safe calls.
    const QByteArray path = QFile::encodeName(program);
    const QByteArray dirBytes = QFile::encodeName(dir);
    std::vector<QByteArray> argBytes;
    argBytes.reserve(static_cast<std::size_t>(args.size()) + 1);
    argBytes.push_back(path);
    for (const QString& a : args)
        argBytes.push_back(a.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& a : argBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    TRunGuard run(*m_d);
    UniqueFd childOut, childIn, errRead, errWrite;
    MakePipe(run.Output, childOut);
    // Enlarged so that FFmpeg never waits on it while we are busy; the default size serves when refused.
    ::fcntl(run.Output.Get(), F_SETPIPE_SZ, OutputPipeBytes);
    MakePipe(childIn, run.Input);
    MakePipe(errRead, errWrite);

    KeepChildrenWaitable();
    TChildStart start{path.constData(), argv.data(), dirBytes.constData(), childIn.Get(), childOut.Get(),
                      errWrite.Get(), ::getpid()};
    const pid_t pid = StartChild(start);
    if (pid < 0)
        ThrowErrno(errno, QStringLiteral("Cannot start %1").arg(program));

    childOut.Reset();
    childIn.Reset();
    errWrite.Reset();
    // The error pipe closes on a successful exec; otherwise it carries the child's errno.
    int childErr = 0;
    ssize_t got;
    while ((got = ::read(errRead.Get(), &childErr, sizeof childErr)) < 0 && errno == EINTR) {
    }
    if (got == static_cast<ssize_t>(sizeof childErr)) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        ThrowErrno(childErr, QStringLiteral("Cannot start %1").arg(program));
    }
    errRead.Reset();

    // A child that stopped reading its input must never block the window thread on a write.
    ::fcntl(run.Input.Get(), F_SETFL, ::fcntl(run.Input.Get(), F_GETFL) | O_NONBLOCK);
    ::fcntl(run.Output.Get(), F_SETFL, ::fcntl(run.Output.Get(), F_GETFL) | O_NONBLOCK);
    m_d->SetRunning(pid, run.Input.Get());
    // Opened while the child is surely not yet reaped, so it names this child.
    const UniqueFd pidfd(OpenPidFd(pid));
    // PR_SET_PDEATHSIG covers the child only; the guard also ends what it starts should we die.
    GuardProcessGroup(pid);

    const std::uint32_t childId = static_cast<std::uint32_t>(pid);
    const ConsoleLineCallback* sink = m_d->SinkPauses == 0 ? &m_d->LineSink : nullptr;
    TLineAssembler assembler([&](const QString& text, bool newLine) {
        ApplyConsoleLine(lines, text, newLine);
        if (callback)
            callback(childId, text);
        // Through a copy: the sink may be replaced or removed by what it runs.
        if (sink)
            if (const auto s = *sink)
                s(childId, text);
    });
    std::vector<char> buf(ReadBufferBytes);
    auto lastIdle = Clock::now();
    auto lastRead = lastIdle - milliseconds(ReadGatherMs);
    bool ended = false;
    while (!ended) {
        const auto sinceIdle = std::chrono::duration_cast<milliseconds>(Clock::now() - lastIdle).count();
        const int timeout = static_cast<int>(std::max<long long>(0, ConsoleIdleIntervalMs - sinceIdle));
        pollfd p{run.Output.Get(), POLLIN, 0};
        int r = ::poll(&p, 1, 0);
        bool woken = false;
        if (r == 0) {
            // A silent child: sleep until it writes or an event comes instead of waking every few milliseconds.
            woken = m_d->WaitWithEvents(run.Output.Get(), ConsoleEventWaitMs);
            r = ::poll(&p, 1, woken ? 0 : timeout);
        }
        if (r < 0 && errno != EINTR)
            break;
        if (r > 0) {
            // A child that writes line by line in a flood would wake us for every line: its output gathers in
            // the (enlarged) pipe for up to ReadGatherMs since the last read and is then taken at once. The
            // first line after a silence is read at once, and so is the end: the child has closed its output.
            const auto gathered = Clock::now() - lastRead;
            if (gathered < milliseconds(ReadGatherMs) && !(p.revents & (POLLHUP | POLLERR))) {
                // The last lines come just before the child ends: its end cuts the wait short.
                const auto wait = std::chrono::ceil<milliseconds>(milliseconds(ReadGatherMs) - gathered);
                if (pidfd.Get() >= 0) {
                    pollfd exited{pidfd.Get(), POLLIN, 0};
                    ::poll(&exited, 1, static_cast<int>(wait.count()));
                } else {
                    std::this_thread::sleep_for(wait);
                }
            }
            lastRead = Clock::now();
            for (std::size_t taken = 0; taken < MaxReadPerWake;) {
                const ssize_t n = ::read(run.Output.Get(), buf.data(), buf.size());
                if (n > 0) {
                    assembler.Feed(buf.data(), static_cast<std::size_t>(n));
                    taken += static_cast<std::size_t>(n);
                    if (static_cast<std::size_t>(n) < buf.size())
                        break; // the pipe is empty now; the next poll tells whether more came
                    if (Clock::now() - lastIdle >= milliseconds(ConsoleIdleIntervalMs))
                        break; // pending events get their turn first
                } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                    ended = true;
                    break;
                } else if (errno == EAGAIN) {
                    break;
                }
            }
        }
        if (woken || Clock::now() - lastIdle >= milliseconds(ConsoleIdleIntervalMs)) {
            lastIdle = Clock::now();
            m_d->RunIdle();
        }
    }

    const std::uint32_t code = WaitForExit(*m_d, pid, pidfd, lastIdle);
    assembler.Finish();
    return code;
}

bool TConsoleRunner::Send(const QString& text)
{
    if (text.isEmpty())
        return false;
    // Held while writing, so the run cannot close the descriptor (and another open reuse it) meanwhile.
    const std::lock_guard lock(m_d->Mutex);
    if (m_d->Input < 0)
        return false;
    const char byte = static_cast<char>(text.at(0).unicode() & 0xFF);
    // A child that closed its input would raise SIGPIPE; keep it from ending the program.
    sigset_t pipeSet, old;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
    ssize_t n;
    while ((n = ::write(m_d->Input, &byte, 1)) < 0 && errno == EINTR) {
    }
    if (n < 0 && errno == EPIPE) {
        const timespec zero{0, 0};
        ::sigtimedwait(&pipeSet, nullptr, &zero);
    }
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return n == 1;
}

bool TConsoleRunner::TerminateChild()
{
    pid_t group;
    {
        // The child is started as the leader of a group of its own; while it is not reaped, its id names
        // that group and no other.
        const std::lock_guard lock(m_d->Mutex);
        group = m_d->Pid;
        if (group <= 0)
            return false;
        if (!ProcessGroupRuns(group))
            return false;
    }
    return EndProcessGroup(group, KillGraceMs);
}

std::uint32_t TConsoleRunner::ProcessId() const
{
    const std::lock_guard lock(m_d->Mutex);
    return static_cast<std::uint32_t>(m_d->Pid);
}

void TConsoleRunner::SetLineSink(const ConsoleLineCallback& sink)
{
    m_d->LineSink = sink;
}

void TConsoleRunner::SetIdleHandler(const std::function<void()>& handler)
{
    m_d->IdleHandler = handler;
}

void TConsoleRunner::PauseSink()
{
    ++m_d->SinkPauses;
}

void TConsoleRunner::ResumeSink()
{
    --m_d->SinkPauses;
}

TConsoleRunner& DefaultConsoleRunner()
{
    static TConsoleRunner runner(true);
    return runner;
}

std::uint32_t RunConsole(const QString& exe, const QStringList& args, QStringList& lines,
                         const ConsoleLineCallback& callback, const QString& workDir)
{
    return DefaultConsoleRunner().Run(exe, args, lines, callback, workDir);
}

bool SendToConsole(const QString& text)
{
    return DefaultConsoleRunner().Send(text);
}

void SetConsoleLineSink(const ConsoleLineCallback& sink)
{
    DefaultConsoleRunner().SetLineSink(sink);
}

void SetConsoleIdleHandler(const std::function<void()>& handler)
{
    DefaultConsoleRunner().SetIdleHandler(handler);
}

std::uint32_t RunningProcessId()
{
    return DefaultConsoleRunner().ProcessId();
}

} // namespace crvn
