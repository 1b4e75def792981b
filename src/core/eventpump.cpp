#include "core/eventpump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <optional>

namespace crvn {

namespace {
std::function<void()> EventPump;
std::atomic<bool> EventWaitInstalled{false};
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
    std::optional<QSocketNotifier> readable;
    if (fd >= 0) {
        readable.emplace(static_cast<qintptr>(fd), QSocketNotifier::Read);
        // The descriptor stays readable until the caller reads it: once seen, it must not wake every event
        // loop that runs meanwhile (a dialog's) over and over.
        QObject::connect(&*readable, &QSocketNotifier::activated, [&readable] { readable->setEnabled(false); });
    }
    QTimer due;
    due.setSingleShot(true);
    due.start(std::max(0, timeoutMs));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return true;
}

void WakeEventWait()
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(app->thread()))
        dispatcher->wakeUp();
}

void SetEventWait(bool enabled)
{
    EventWaitInstalled = enabled;
}

} // namespace crvn
