/*
 * Reads a process's state, parent and group from /proc/<pid>/stat, and uses it to tell whether a
 * process group still has a live member. kill with signal 0 rules out an empty group cheaply, then
 * a /proc scan skips zombies, which kill still counts. EndProcessGroup sends SIGTERM, repeats that
 * check every 10 ms and sends SIGKILL once the grace has passed.
 */
#include "encoder/procstat.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace crvn {

bool ReadProcStat(pid_t pid, TProcStat& st)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buf[1024];
    // One byte is kept for the terminating zero that strrchr and sscanf need.
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0)
        return false;
    buf[n] = 0;
    // The command name in brackets may hold blanks and brackets itself.
    const char* close = std::strrchr(buf, ')');
    if (!close)
        return false;
    int parent = -1, group = -1;
    // After the name come the state letter, the parent id and the group id, as in ") S 1 1234".
    if (std::sscanf(close + 1, " %c %d %d", &st.State, &parent, &group) != 3)
        return false;
    st.Parent = parent;
    st.Group = group;
    return true;
}

bool ProcessGroupRuns(pid_t group)
{
    if (group <= 0)
        return false;
    // Cheap answer first: no process of the group exists at all.
    if (::kill(-group, 0) != 0 && errno == ESRCH)
        return false;
    bool runs = false;
    if (DIR* proc = ::opendir("/proc")) {
        while (const dirent* e = ::readdir(proc)) {
            char* end = nullptr;
            const long pid = std::strtol(e->d_name, &end, 10);
            TProcStat st;
            // Entries whose name is not all digits, such as "self", fail the !*end check and are
            // skipped.
            if (pid > 0 && !*end && ReadProcStat(static_cast<pid_t>(pid), st) && st.Group == group &&
                st.State != 'Z') {
                runs = true;
                break;
            }
        }
        ::closedir(proc);
    }
    return runs;
}

bool EndProcessGroup(pid_t group, int graceMs)
{
    // False when the group does not exist or cannot be signalled; true even when SIGKILL was
    // needed.
    if (group <= 0 || ::kill(-group, SIGTERM) != 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    while (ProcessGroupRuns(group)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(-group, SIGKILL);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace crvn
