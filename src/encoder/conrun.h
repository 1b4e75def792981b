#pragma once
/// The console runner: starts FFmpeg as a child, collects its output lines, sends it the stop key.

#include "core/eventpump.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace crvn {

/// Called for every emitted line with the child's process id and the line text.
using ConsoleLineCallback = std::function<void(std::uint32_t pid, const QString& line)>;

/// Exit code reported for a child that was still running 5 s after closing its output.
inline constexpr std::uint32_t StillActiveExitCode = 259;
/// Longest line the runner keeps in one piece; longer output is cut into pieces of this size.
inline constexpr int MaxConsoleLineBytes = 20480;
/// How long the runner waits for output before it lets pending events run.
inline constexpr int ConsoleIdleIntervalMs = 50;

/// Runs exe with the argument vector (no shell; every element is one argument), appending output lines
/// to `lines` (or replacing its last line for CR-redrawn output). Working folder: workDir, else the
/// program folder, else "/". Returns the exit code (128 + signal when killed; 259 when the child was
/// still running 5 s after closing its output). Throws std::system_error when the child cannot start,
/// and when another child of the runner is still running (a nested call from an event handler).
///
/// Bytes become lines thus: CR ends a line and the next one redraws it (replaces the last list entry);
/// LF starts a new list entry (a lone LF also ends the line, as CR LF does); a line reaching 20480 bytes
/// is cut and the rest goes on as a new line. A last emission follows the end of the output (an empty
/// line when nothing is left). Every emitted line goes to `callback`, then to the line sink.
std::uint32_t RunConsole(const QString& exe, const QStringList& args, QStringList& lines,
                         const ConsoleLineCallback& callback = {}, const QString& workDir = {});

/// Writes one character to the running child's standard input. False when no child runs or the write fails.
bool SendToConsole(const QString& text);

/// The program-wide line handler (the progress display); called for every emitted line of every run,
/// after the per-run callback. An empty function removes it.
void SetConsoleLineSink(const ConsoleLineCallback& sink);

/// Runs started while one of these lives do not feed the line sink (queries such as a tool's version, whose
/// lines are no conversion output); their own list and callback get every line as usual. Nests.
class TConsoleSinkPause
{
public:
    TConsoleSinkPause();
    ~TConsoleSinkPause();
    TConsoleSinkPause(const TConsoleSinkPause&) = delete;
    TConsoleSinkPause& operator=(const TConsoleSinkPause&) = delete;
};

/// Called about every ConsoleIdleIntervalMs while a child runs (and while the runner waits for it to end),
/// so that clicks and timers take effect even while FFmpeg prints nothing. The default (an empty
/// function) is ProcessPendingEvents.
void SetConsoleIdleHandler(const std::function<void()>& handler);

/// The process id of the running child, 0 when none runs.
std::uint32_t RunningProcessId();

} // namespace crvn
