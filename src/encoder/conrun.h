#pragma once
/// The console runner: starts FFmpeg as a child, collects its output lines, sends it the stop key.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace crvn {

/// Called for every emitted line with the child's process id and the line text.
using ConsoleLineCallback = std::function<void(std::uint32_t pid, const QString& line)>;

/// Runs exe with the argument vector (no shell; every element is one argument), appending output lines
/// to `lines` (or replacing its last line for CR-redrawn output). Working folder: workDir, else the
/// program folder, else "/". Returns the exit code (128 + signal when killed; 259 when the child was
/// still running 5 s after closing its output). Throws std::system_error when the child cannot start.
std::uint32_t RunConsole(const QString& exe, const QStringList& args, QStringList& lines,
                         const ConsoleLineCallback& callback = {}, const QString& workDir = {});

/// Writes one character to the running child's standard input. False when no child runs or the write fails.
bool SendToConsole(const QString& text);

/// The program-wide line handler (the progress display); called for every emitted line of every run,
/// after the per-run callback. An empty function removes it.
void SetConsoleLineSink(const ConsoleLineCallback& sink);

/// The process id of the running child, 0 when none runs.
std::uint32_t RunningProcessId();

} // namespace crvn
