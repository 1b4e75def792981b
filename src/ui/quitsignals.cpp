/*
 * Turns SIGTERM, SIGINT and SIGHUP into the Received signal on the thread that owns the object.
 * The handler writes the signal number as one byte into a non-blocking pipe, and a socket notifier
 * on the read end reads those bytes back and emits once per byte. The pipe is created once and
 * shared by every instance, and the destructor puts the default handling back.
 */
#include "ui/quitsignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace crvn {

namespace {

int g_pipe[2] = {-1, -1};

void OnSignal(int sig)
{
    const unsigned char b = static_cast<unsigned char>(sig);
    // Only async-signal-safe calls here; a full pipe just drops the repeat.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &b, 1);
}

} // namespace

TQuitSignals::TQuitSignals(QObject* parent) : QObject(parent)
{
    // If the pipe cannot be made, the constructor returns early, so there is no notifier and no
    // handler is installed and the signals keep their default action.
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char b = 0;
        // Reading goes on until read stops returning one byte (the empty non-blocking pipe fails
        // at once), so two signals queued before the notifier fires give two emits.
        while (::read(g_pipe[0], &b, 1) == 1)
            emit Received(int(b));
    });
    struct sigaction sa = {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &sa, nullptr);
}

TQuitSignals::~TQuitSignals()
{
    struct sigaction sa = {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &sa, nullptr);
}

} // namespace crvn
