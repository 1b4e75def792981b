#pragma once
/// How long-running work on the window thread lets clicks and timers through.

#include <functional>

namespace crvn {

/// Lets pending events run: the installed event pump, else QCoreApplication::processEvents when an
/// application object exists, else nothing.
void ProcessPendingEvents();
/// Replaces how ProcessPendingEvents lets events run (tests, the command-line program). Empty: default.
void SetEventPump(const std::function<void()>& pump);

} // namespace crvn
