#include "core/eventpump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <thread>

#include <sys/eventfd.h>
#include <unistd.h>

namespace crvn {

namespace {
std::function<void()> EventPump;
std::atomic<bool> EventWaitInstalled{false};
// WakeEventWait's signal: unlike the dispatcher's own wake-up, it stays set until the outermost wait takes
// it, even when an event loop run by a handler meanwhile polls first.
std::atomic<int> WakeFd{-1};
int WaitDepth = 0; ///< waits under way on the application's thread (a handler may wait again)

void TakeWake()
{
    std::uint64_t count = 0;
    while (::read(WakeFd, &count, sizeof count) < 0 && errno == EINTR) {
    }
}
} // namespace

void ProcessPendingEvents()
{
    if (const auto pump = EventPump)
        pump();
    else if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

void SetEventPump(const std::function<void()>& pump)
{
    EventPump = pump;
}

bool WaitForEvents(int timeoutMs, int fd)
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!EventWaitInstalled || !app || QThread::currentThread() != app->thread())
        return false;
    ++WaitDepth;
    struct TDepth
    {
        ~TDepth() { --WaitDepth; }
    } depth;
    const bool outermost = WaitDepth == 1;

    QTimer due;
    due.setSingleShot(true);
    bool ended = false;
    // What ends the wait may fire inside an event loop that a handler runs meanwhile (a dialog's, or its own
    // processEvents) and be used up there; some dispatchers would then sleep on once that loop is over. A
    // short repeating timer ends the wait soon after it.
    const auto end = [&] {
        if (ended)
            return;
        ended = true;
        due.setSingleShot(false);
        due.start(20);
    };
    QObject::connect(&due, &QTimer::timeout, end);
    // A descriptor stays readable until the caller reads it: once seen, it must not wake every event loop
    // that runs meanwhile over and over.
    const auto watch = [&](std::optional<QSocketNotifier>& n, int d) {
        n.emplace(static_cast<qintptr>(d), QSocketNotifier::Read);
        QObject::connect(&*n, &QSocketNotifier::activated, [&n, &end] {
            n->setEnabled(false);
            end();
        });
    };
    std::optional<QSocketNotifier> readable, woken;
    if (fd >= 0)
        watch(readable, fd);
    if (outermost && WakeFd >= 0)
        watch(woken, WakeFd);
    due.start(std::max(0, timeoutMs));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The caller looks at what it waits for next; a wake from now on ends the next wait.
    if (outermost && WakeFd >= 0)
        TakeWake();
    return true;
}

void AwaitEvents(int timeoutMs, int sliceMs)
{
    if (WaitForEvents(timeoutMs))
        return;
    ProcessPendingEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp(timeoutMs, 0, sliceMs)));
}

void WakeEventWait()
{
    if (const int fd = WakeFd; fd >= 0) {
        const std::uint64_t one = 1;
        while (::write(fd, &one, sizeof one) < 0 && errno == EINTR) {
        }
    }
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(app->thread()))
        dispatcher->wakeUp();
}

void SetEventWait(bool enabled)
{
    // Made once and kept: a worker may signal it at any time.
    if (enabled && WakeFd < 0)
        WakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    EventWaitInstalled = enabled;
}

} // namespace crvn
