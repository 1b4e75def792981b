#pragma once
/// The console runner: starts FFmpeg as a child, collects its output lines, sends it the stop key.

#include "core/eventpump.h"
#include "encoder/lineassembler.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

namespace crvn {

/// Called for every emitted line with the child's process id and the line text.
using ConsoleLineCallback = std::function<void(std::uint32_t pid, const QString& line)>;

/// Exit code reported for a child that was still running 5 s after closing its output.
inline constexpr std::uint32_t StillActiveExitCode = 259;
/// How long the runner waits for output before it lets pending events run.
inline constexpr int ConsoleIdleIntervalMs = 20;
/// Where an event wait is installed (see eventpump.h), events run as they come while the runner waits, and
/// the idle handler runs after each wake and at least this often.
inline constexpr int ConsoleEventWaitMs = 250;

struct TConsoleRunnerState;

/// One console runner: starts one child at a time and turns its output into lines. Each instance has its
/// own child, line sink, sink pauses and idle handler, so several runners may work at once, each on its own
/// thread (an analysis on a worker while a conversion runs on the window thread). Run and the settings
/// belong to the thread that uses the instance; Send, TerminateChild and ProcessId may be called from any
/// thread. A runner made with pumpEvents false never lets the window's events run (its idle handler, if
/// set, is all it calls while it waits); the default runner pumps them, and only on the application's thread.
/// The child leads a process group of its own, gets SIGTERM when the thread that ran it ends, and its group is
/// ended by a guard process should the program die (see orphanguard.h). Output is read in chunks gathered for
/// up to 10 ms through a 1 MiB pipe, so a flood of lines never makes the child wait; lines are still
/// delivered one by one, in order.
class TConsoleRunner
{
public:
    explicit TConsoleRunner(bool pumpEvents = false);
    ~TConsoleRunner();
    TConsoleRunner(const TConsoleRunner&) = delete;
    TConsoleRunner& operator=(const TConsoleRunner&) = delete;

    /// Runs exe with the argument vector (no shell; every element is one argument), appending output lines
    /// to `lines` (or replacing its last line for CR-redrawn output). Working folder: workDir, else the
    /// program folder, else "/". Returns the exit code (128 + signal when killed; 259 when the child was
    /// still running 5 s after closing its output). Throws std::system_error when the child cannot start,
    /// and when this runner's child is still running (a nested call from an event handler).
    ///
    /// Bytes become lines as TLineAssembler describes. Every emitted line goes to `callback`, then to the
    /// line sink (unless a sink pause was active when the run started).
    std::uint32_t Run(const QString& exe, const QStringList& args, QStringList& lines,
                      const ConsoleLineCallback& callback = {}, const QString& workDir = {});

    /// Writes one character to the running child's standard input. False when no child runs or the write fails.
    bool Send(const QString& text);

    /// Ends the running child together with its process group (so a wrapper script's own children end too):
    /// SIGTERM, then SIGKILL to whatever of the group still runs 1 s later. False when no child runs.
    bool TerminateChild();

    /// The process id of the running child, 0 when none runs.
    std::uint32_t ProcessId() const;

    /// Called for every emitted line of every run, after the per-run callback. Empty: none.
    void SetLineSink(const ConsoleLineCallback& sink);
    /// Called about every ConsoleIdleIntervalMs while a child runs (with an event wait installed: after each
    /// wake and at least every ConsoleEventWaitMs); empty: the event pump when this runner pumps events (see
    /// the constructor), else nothing.
    void SetIdleHandler(const std::function<void()>& handler);
    void PauseSink();
    void ResumeSink();

private:
    std::unique_ptr<TConsoleRunnerState> m_d;
};

/// The runner that conversions and the free functions below use (the window thread's runner).
TConsoleRunner& DefaultConsoleRunner();

/// DefaultConsoleRunner().Run(...).
std::uint32_t RunConsole(const QString& exe, const QStringList& args, QStringList& lines,
                         const ConsoleLineCallback& callback = {}, const QString& workDir = {});

/// Writes one character to the default runner's child. False when no child runs or the write fails.
bool SendToConsole(const QString& text);

/// The default runner's line handler (the progress display). An empty function removes it.
void SetConsoleLineSink(const ConsoleLineCallback& sink);

/// Runs started while one of these lives do not feed the runner's line sink (queries such as a tool's
/// version, whose lines are no conversion output); their own list and callback get every line as usual. Nests.
class TConsoleSinkPause
{
public:
    TConsoleSinkPause() : TConsoleSinkPause(DefaultConsoleRunner()) {}
    explicit TConsoleSinkPause(TConsoleRunner& runner) : m_runner(runner) { m_runner.PauseSink(); }
    ~TConsoleSinkPause() { m_runner.ResumeSink(); }
    TConsoleSinkPause(const TConsoleSinkPause&) = delete;
    TConsoleSinkPause& operator=(const TConsoleSinkPause&) = delete;

private:
    TConsoleRunner& m_runner;
};

/// The default runner's idle handler, called about every ConsoleIdleIntervalMs while a child runs (and while
/// the runner waits for it to end), or after each wake and at least every ConsoleEventWaitMs where an event
/// wait is installed, so that clicks and timers take effect even while FFmpeg prints nothing.
/// The default (an empty function) is ProcessPendingEvents.
void SetConsoleIdleHandler(const std::function<void()>& handler);

/// The process id of the default runner's child, 0 when none runs.
std::uint32_t RunningProcessId();

} // namespace crvn
