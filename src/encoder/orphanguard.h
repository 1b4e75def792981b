#pragma once
/// Ends the runners' children should this program die without ending them, even by SIGKILL.
///
/// A child started with PR_SET_PDEATHSIG gets SIGTERM when the program dies, but its own children (the
/// encoder a wrapper script starts) do not: the signal is not inherited, and a subreaper would only adopt
/// them, not end them. So a small guard process, started on first use and parented to init, holds one end
/// of a socket whose other end only this program holds. When the program ends in any way, the kernel
/// closes that end; the guard then sends SIGTERM to every process group still registered (FFmpeg still
/// closes the file it writes) and SIGKILL to what remains of them 1 s later. What does not hold: a
/// process that leaves the group (setsid, setpgid) escapes, and so does anything started in the moment
/// between the fork of a child and its registration.

#include <sys/types.h>

namespace crvn {

/// Registers a running process group (a runner's child, which leads its own group). Thread-safe; does
/// nothing when the guard cannot be started.
void GuardProcessGroup(pid_t group);

/// Unregisters a group whose leader has been reaped. Thread-safe.
void ReleaseProcessGroup(pid_t group);

} // namespace crvn
