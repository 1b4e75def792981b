#include "core/eventpump.h"

#include <QCoreApplication>

namespace crvn {

namespace {
std::function<void()> EventPump;
}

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

} // namespace crvn
