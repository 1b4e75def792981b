/*
 * Stops a running conversion in rising steps. Abort writes the stop key to the runner's child and
 * arms a deadline, and Poll, called repeatedly, turns a due deadline into TerminateRequested.
 * ForceStop then repeats the key, waits, signals this program's children that run the FFmpeg file,
 * and ends the runner's child with its process group. TerminateApp finds those children by
 * scanning /proc, pins each with a pidfd when the kernel gives one, sends SIGTERM, and sends
 * SIGKILL to any still running KillGraceMs later. Reset must run at the start of each batch to
 * clear the requests and disarm the deadline.
 */
#include "encoder/stopper.h"

#include "encoder/conrun.h"
#include "encoder/ffmpegiface.h"
#include "encoder/procstat.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace crvn {

namespace {

// The pause between SIGTERM and SIGKILL in TerminateApp, and also the longest it waits for the
// signalled processes to end.
constexpr int KillGraceMs = 1000;

// A one-character string from ff::StopKey, in the form the runner's Send takes.
QString StopKey()
{
    return QString(QLatin1Char(ff::StopKey));
}

// Returns -1 both for a process that is gone and for a zombie, so callers treat both as ended and
// never as a child of this program.
pid_t ParentOf(pid_t pid)
{
    TProcStat st;
    if (!ReadProcStat(pid, st) || st.State == 'Z')
        return -1; // a zombie has ended already
    return st.Parent;
}

// Compares device and inode of the file that /proc/PID/exe resolves to, so two different paths
// naming the same file match; a failing stat (no access, process gone) counts as no match.
bool RunsFile(pid_t pid, const struct stat& target)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/exe", static_cast<int>(pid));
    struct stat st;
    return ::stat(path, &st) == 0 && st.st_dev == target.st_dev && st.st_ino == target.st_ino;
}

// A process descriptor keeps the signal from reaching another process that reused the id.
struct TTarget
{
    pid_t Pid = 0;
    int PidFd = -1;
};

// With a pidfd the signal can only reach the process the descriptor was opened for; when
// pidfd_open failed (PidFd -1) it falls back to kill by number.
bool Signal(const TTarget& t, int sig)
{
    if (t.PidFd >= 0)
        return ::syscall(SYS_pidfd_send_signal, t.PidFd, sig, nullptr, 0) == 0;
    return ::kill(t.Pid, sig) == 0;
}

// A pidfd becomes readable once its process has exited, so a zero-timeout poll checks without
// blocking; without one, a missing or zombie process counts as ended.
bool HasEnded(const TTarget& t)
{
    if (t.PidFd >= 0) {
        pollfd p{t.PidFd, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    }
    return ParentOf(t.Pid) < 0;
}

} // namespace

bool TerminateApp(const QString& AppPath)
{
    if (AppPath.isEmpty())
        return false;
    const QString path = QFileInfo(AppPath).absoluteFilePath();
    struct stat target;
    if (::stat(QFile::encodeName(path).constData(), &target) != 0)
        return false;

    const pid_t self = ::getpid();
    std::vector<TTarget> signalled;
    if (DIR* proc = ::opendir("/proc")) {
        while (const dirent* e = ::readdir(proc)) {
            char* end = nullptr;
            const long pid = std::strtol(e->d_name, &end, 10);
            // Skips /proc entries whose names are not entirely digits, such as "self" or "sys".
            if (pid <= 0 || *end)
                continue;
            if (ParentOf(static_cast<pid_t>(pid)) != self)
                continue;
            // pidfd_open returns -1 on failure; the target is still kept, and Signal then uses
            // kill.
            TTarget t{static_cast<pid_t>(pid), static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))};
            // Checked after the descriptor is open, so the check and the signal concern the same process.
            if (ParentOf(t.Pid) == self && RunsFile(t.Pid, target) && Signal(t, SIGTERM))
                signalled.push_back(t);
            else if (t.PidFd >= 0)
                ::close(t.PidFd);
        }
        ::closedir(proc);
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(KillGraceMs);
    // Checks all signalled processes every 10 ms; at the deadline SIGKILL goes once to those still
    // running and the loop ends without waiting for them.
    for (;;) {
        bool running = false;
        for (const TTarget& t : signalled)
            running = running || !HasEnded(t);
        if (!running)
            break;
        if (std::chrono::steady_clock::now() >= deadline) {
            for (const TTarget& t : signalled)
                if (!HasEnded(t))
                    Signal(t, SIGKILL);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (const TTarget& t : signalled)
        if (t.PidFd >= 0)
            ::close(t.PidFd);
    // True when at least one SIGTERM was delivered, even if those processes had ended by
    // themselves.
    return !signalled.empty();
}

TStopControl::TStopControl(TStopFlags& flags) : m_flags(flags), m_runner(&DefaultConsoleRunner()) {}

bool TStopControl::Abort()
{
    // A repeated request returns true without sending the key again or moving the deadline.
    if (m_flags.AbortRequested)
        return true;
    if (!m_flags.Converting)
        return false;
    m_runner->Send(StopKey());
    m_timerEnabled = true;
    m_due = std::chrono::steady_clock::now() + std::chrono::milliseconds(AbortTimerMs);
    m_flags.AbortRequested = true;
    return true;
}

void TStopControl::Poll()
{
    // Once due, the timer is disabled, so one Abort sets TerminateRequested once.
    if (!m_timerEnabled || std::chrono::steady_clock::now() < m_due)
        return;
    m_flags.TerminateRequested = true;
    m_timerEnabled = false;
}

void TStopControl::ForceStop()
{
    if (!m_flags.TerminateRequested)
        return;
    // The wait happens only when the key could be written.
    if (m_runner->Send(StopKey()))
        std::this_thread::sleep_for(std::chrono::milliseconds(QuitWaitMs));
    TerminateApp(m_ffmpeg);
    // A wrapper script is not the FFmpeg file and may ignore both: its whole process group is ended. Also
    // after TerminateApp, a wrapper's encoder may still run.
    m_runner->TerminateChild();
}

// Converting is left as it is; the batch driver owns it.
void TStopControl::Reset()
{
    m_flags.AbortRequested = false;
    m_flags.TerminateRequested = false;
    m_timerEnabled = false;
}

} // namespace crvn
