#pragma once
/// Work that must not stall the window thread (analyses, checksums, tool queries) runs on the thread pool;
/// its result comes back on the window thread. For refreshes only the newest request counts.

#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace crvn {

/// What a background run gives back: the value, or the error text of the exception it threw.
template <typename T> struct TJobResult
{
    T Value{};
    QString Error;
    bool Failed() const { return !Error.isEmpty(); }
};

/// Runs `work` on the global thread pool and `done` with its result on `context`'s thread. `work` must not
/// touch widgets or anything the window thread changes. When `context` is destroyed first, `done` never runs.
template <typename T>
void RunInBackground(QObject* context, std::function<T()> work, std::function<void(const TJobResult<T>&)> done)
{
    auto promise = std::make_shared<QPromise<TJobResult<T>>>();
    auto* watcher = new QFutureWatcher<TJobResult<T>>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        if (watcher->future().resultCount() > 0)
            done(watcher->result());
    });
    watcher->setFuture(promise->future());
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        promise->start();
        TJobResult<T> r;
        try {
            r.Value = work();
        } catch (const std::exception& e) {
            r.Error = QString::fromUtf8(e.what());
            if (r.Error.isEmpty())
                r.Error = QStringLiteral("Unknown error");
        } catch (...) {
            r.Error = QStringLiteral("Unknown error");
        }
        promise->addResult(std::move(r));
        promise->finish();
    });
}

/// One kind of refresh of a window. A request made while another runs waits, replacing any request that was
/// waiting before it; the running one's result is then dropped. So a quick run of requests (the user walking
/// down the list) costs at most two runs, and only the newest request's result is shown.
template <typename T> class TLatestJob
{
public:
    using Work = std::function<T()>;
    using Done = std::function<void(const TJobResult<T>&)>;

    explicit TLatestJob(QObject* context) : m_context(context) {}

    void Request(Work work, Done done)
    {
        ++m_generation;
        if (m_running) {
            m_pending = std::make_pair(std::move(work), std::move(done));
            return;
        }
        Start(std::move(work), std::move(done));
    }

    /// Forgets the waiting request and the running one's result.
    void Cancel()
    {
        ++m_generation;
        m_pending.reset();
    }

    /// A request is running or waiting.
    bool Busy() const { return m_running || m_pending.has_value(); }

private:
    void Start(Work work, Done done)
    {
        m_running = true;
        const int generation = m_generation;
        RunInBackground<T>(m_context, std::move(work), [this, generation, done = std::move(done)](const auto& r) {
            m_running = false;
            if (m_pending) {
                auto next = std::move(*m_pending);
                m_pending.reset();
                Start(std::move(next.first), std::move(next.second));
                return;
            }
            if (generation == m_generation)
                done(r);
        });
    }

    QObject* m_context;
    bool m_running = false;
    int m_generation = 0;
    std::optional<std::pair<Work, Done>> m_pending;
};

} // namespace crvn
