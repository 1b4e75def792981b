#pragma once
/// What /proc tells about a process: its state, parent and process group.

#include <sys/types.h>

namespace crvn {

struct TProcStat
{
    char State = 0; ///< 'Z' for a zombie (ended, not yet reaped)
    pid_t Parent = -1;
    pid_t Group = -1;
};

/// Reads /proc/PID/stat. False when the process does not exist (any more).
bool ReadProcStat(pid_t pid, TProcStat& st);

/// Whether any process of the group still runs (zombies do not count).
bool ProcessGroupRuns(pid_t group);

/// Ends a process group: SIGTERM, then SIGKILL to whatever of it still runs graceMs later. Waits for the
/// group to end (zombies do not count) at most that long. False when the group does not exist.
bool EndProcessGroup(pid_t group, int graceMs);

} // namespace crvn
