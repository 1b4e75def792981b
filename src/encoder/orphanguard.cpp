#include "encoder/orphanguard.h"

#include <cerrno>
#include <csignal>
#include <initializer_list>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace crvn {

namespace {

constexpr int MaxGroups = 1024;

struct TGuardMessage
{
    int Register; ///< 1 register, 0 release
    int Group;
};

// The guard itself, in a forked copy of a maybe multi-threaded program: only async-signal-safe calls.
[[noreturn]] void RunGuard(int sock)
{
    ::setsid(); // no terminal signals, no job control of ours
    struct sigaction ign
    {
    };
    ign.sa_handler = SIG_IGN;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2})
        ::sigaction(sig, &ign, nullptr);
    if (sock != 3) {
        ::dup2(sock, 3);
        sock = 3;
    }
    // No descriptor of the program stays open here: a pipe end would keep its reader waiting.
    ::close_range(0, 2, 0);
    ::close_range(4, ~0U, 0);

    // The program waits for our end when it exits normally (we carry its command line): it needs our id.
    const pid_t self = ::getpid();
    ::send(sock, &self, sizeof self, MSG_NOSIGNAL);

    pid_t groups[MaxGroups];
    int count = 0;
    for (;;) {
        TGuardMessage m;
        const ssize_t n = ::recv(sock, &m, sizeof m, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != static_cast<ssize_t>(sizeof m))
            break; // the program has ended
        if (m.Register) {
            if (count < MaxGroups)
                groups[count++] = m.Group;
        } else {
            for (int i = 0; i < count; ++i)
                if (groups[i] == m.Group) {
                    groups[i] = groups[--count];
                    break;
                }
        }
    }
    for (int i = 0; i < count; ++i)
        ::kill(-groups[i], SIGTERM);
    if (count > 0) {
        timespec grace{1, 0};
        while (::nanosleep(&grace, &grace) != 0 && errno == EINTR) {
        }
        for (int i = 0; i < count; ++i)
            ::kill(-groups[i], SIGKILL);
    }
    ::_exit(0);
}

struct TGuard
{
    TGuard();
    TGuard(const TGuard&) = delete;
    TGuard& operator=(const TGuard&) = delete;

    int Sock = -1;  ///< the program's end of the socket; -1 when the guard could not be started
    int PidFd = -1; ///< readable once the guard has ended

    // At a normal exit the guard is told at once and waited for, so that no copy of this program (the guard
    // is a fork of it) outlives it for more than the grace it may give to runs still going.
    ~TGuard()
    {
        if (Sock < 0)
            return;
        ::shutdown(Sock, SHUT_RDWR);
        if (PidFd >= 0) {
            pollfd p{PidFd, POLLIN, 0};
            while (::poll(&p, 1, 1500) < 0 && errno == EINTR) {
            }
        }
    }
};

TGuard::TGuard()
{
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0)
        return;
    // Forked twice, so that init adopts the guard and it is never our child to reap.
    const pid_t middle = ::fork();
    if (middle == 0) {
        ::close(sv[0]);
        if (::fork() == 0)
            RunGuard(sv[1]);
        ::_exit(0);
    }
    ::close(sv[1]);
    if (middle < 0) {
        ::close(sv[0]);
        return;
    }
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    Sock = sv[0];
    pid_t pid = 0;
    ssize_t n;
    while ((n = ::recv(Sock, &pid, sizeof pid, 0)) < 0 && errno == EINTR) {
    }
    if (n == static_cast<ssize_t>(sizeof pid) && pid > 0)
        PidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

int GuardSocket()
{
    static TGuard guard; // started on first use, by whichever thread comes first
    return guard.Sock;
}

void Tell(int registerIt, pid_t group)
{
    const int sock = GuardSocket();
    if (sock < 0 || group <= 0)
        return;
    const TGuardMessage m{registerIt, static_cast<int>(group)};
    // A whole datagram or nothing: several threads may write at once. A guard that died is no reason to fail.
    while (::send(sock, &m, sizeof m, MSG_NOSIGNAL) < 0 && errno == EINTR) {
    }
}

} // namespace

void GuardProcessGroup(pid_t group)
{
    Tell(1, group);
}

void ReleaseProcessGroup(pid_t group)
{
    Tell(0, group);
}

} // namespace crvn
