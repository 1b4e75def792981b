#pragma once
/// How long-running work on the window thread lets clicks and timers through.

#include <functional>

namespace crvn {

/// Lets pending events run: the installed event pump, else QCoreApplication::processEvents when an
/// application object exists, else nothing.
void ProcessPendingEvents();
/// Replaces how ProcessPendingEvents lets events run (tests, the command-line program). Empty: default.
void SetEventPump(const std::function<void()>& pump);

/// Sleeps on the application's thread for up to `timeoutMs` while events run as they come, so that waiting
/// for a child or a worker costs no wake-ups of its own: returns once events ran, `fd` (unless -1) can be
/// read, WakeEventWait was called, or the time is up. Returns false at once, without waiting, when no wait
/// is installed or on another thread: the caller then sleeps in short slices and lets events through itself.
bool WaitForEvents(int timeoutMs, int fd = -1);
/// One step of waiting on the window thread for what an event or a worker changes: WaitForEvents where a wait
/// is installed, else the pending events let through and a sleep of at most `sliceMs`.
void AwaitEvents(int timeoutMs, int sliceMs);
/// Ends the current or the next WaitForEvents early; from any thread (a worker's result is ready).
void WakeEventWait();
/// Installs the waiting above. The window program does; the command-line program polls instead (its
/// Ctrl+C is a flag seen between polls).
void SetEventWait(bool enabled);

} // namespace crvn
