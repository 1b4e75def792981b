/*
 * Routes user messages through one replaceable sink. A file-local notifier writes each text as a
 * locale-encoded line to standard error, and it stays in use until SetNotifier installs another.
 */
#include "core/notifier.h"

#include <cstdio>

namespace crvn {

namespace {
class StderrNotifier final : public Notifier
{
public:
    void Notify(MessageKind, const QString& text) override
    {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        std::fflush(stderr);
    }
};
StderrNotifier g_default;
Notifier* g_current = &g_default;
} // namespace

Notifier& CurrentNotifier() { return *g_current; }

void SetNotifier(Notifier* notifier) { g_current = notifier ? notifier : &g_default; }

void NotifyUser(MessageKind kind, const QString& text) { g_current->Notify(kind, text); }

} // namespace crvn
