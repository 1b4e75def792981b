#pragma once
/// The stop mechanism of a conversion: the stop key on Abort, the stop timer, the forced termination.

#include <QString>
#include <chrono>

namespace crvn {

class TConsoleRunner;

/// The stop flags of a batch. The batch driver sets `Converting` and clears the requests at its start;
/// the abort action and the stop timer set the requests.
struct TStopFlags
{
    bool Converting = false;
    bool AbortRequested = false;
    bool TerminateRequested = false;
};

/// Terminates this program's own child processes that run the executable AppPath (compared as files,
/// after resolving links; a name without a folder is taken relative to the working folder): SIGTERM first,
/// so that FFmpeg still closes the file it writes, then SIGKILL for any still running 1 s later.
/// Returns whether at least one process was signalled. Failures are ignored.
bool TerminateApp(const QString& AppPath);

/// The abort action and its timer (`actAbortExecute`, `tmAbort`, `tmAbortTimer`), as logic without a window.
/// The timer is a deadline that Poll() checks; the progress feed polls it on every output line and at least
/// every 250 ms while FFmpeg is silent, so the stop also works when FFmpeg prints nothing.
class TStopControl
{
public:
    static constexpr int AbortTimerMs = 2500;
    /// How long FFmpeg gets to react to the repeated stop key before it is terminated.
    static constexpr int QuitWaitMs = 500;

    /// Stops the child of the default runner.
    explicit TStopControl(TStopFlags& flags);

    /// The runner whose child this control stops.
    void SetRunner(TConsoleRunner& runner) { m_runner = &runner; }

    /// The executable TerminateApp looks for (the FFmpeg path of the batch).
    void SetFFmpegPath(const QString& path) { m_ffmpeg = path; }
    const QString& FFmpegPath() const { return m_ffmpeg; }

    /// `actAbortExecute`. A second request does nothing. While converting: sends "q", starts the timer and
    /// sets AbortRequested. Returns false when no batch runs: the caller then closes the window.
    bool Abort();

    /// `tmAbortTimer`: once the timer is due, sets TerminateRequested and disables the timer.
    void Poll();
    bool TimerEnabled() const { return m_timerEnabled; }

    /// The forced stop, repeated while TerminateRequested is set: "q", a 500 ms wait if it was written,
    /// then TerminateApp with the FFmpeg path, then the runner's child with its process group (a wrapper
    /// script is not the FFmpeg file; its encoder may survive it).
    void ForceStop();

    /// Start of a batch: both requests cleared and the timer disabled.
    void Reset();

private:
    TStopFlags& m_flags;
    TConsoleRunner* m_runner;
    QString m_ffmpeg;
    bool m_timerEnabled = false;
    std::chrono::steady_clock::time_point m_due;
};

} // namespace crvn
