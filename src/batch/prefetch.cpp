#include "batch/prefetch.h"

#include "core/eventpump.h"
#include "encoder/conrun.h"
#include "encoder/ffanalysis.h"

#include <QFile>
#include <QHash>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace crvn {

namespace {

// What tells one state of a file from another; the change time also moves when a file is replaced in place.
struct TFileStamp
{
    bool Exists = false;
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    timespec Modified{};
    timespec Changed{};

    bool operator==(const TFileStamp& o) const
    {
        return Exists == o.Exists && Device == o.Device && Inode == o.Inode && Size == o.Size &&
               Modified.tv_sec == o.Modified.tv_sec && Modified.tv_nsec == o.Modified.tv_nsec &&
               Changed.tv_sec == o.Changed.tv_sec && Changed.tv_nsec == o.Changed.tv_nsec;
    }
};

TFileStamp StampOf(const QString& path)
{
    TFileStamp s;
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.Exists = true;
    s.Device = st.st_dev;
    s.Inode = st.st_ino;
    s.Size = st.st_size;
    s.Modified = st.st_mtim;
    s.Changed = st.st_ctim;
    return s;
}

struct TEntry
{
    TFileStamp Stamp;
    bool Pending = true;
    std::optional<TVideoFileInfo> Result;
};

} // namespace

struct TAnalysisPrefetch::TState
{
    TConsoleRunner Runner;
    std::thread Worker;
    std::atomic<bool> Running{false};
    std::atomic<bool> Cancelled{false};
    std::mutex Mutex;
    QHash<QString, TEntry> Entries; // under Mutex

    void Join()
    {
        if (Worker.joinable())
            Worker.join();
    }
};

TAnalysisPrefetch::TAnalysisPrefetch() : m_d(std::make_unique<TState>()) {}

TAnalysisPrefetch::~TAnalysisPrefetch()
{
    Cancel();
}

void TAnalysisPrefetch::Ahead(const QStringList& upcoming, const QString& ffmpegPath)
{
    TState* d = m_d.get();
    const QStringList next = upcoming.mid(0, GroupSize);
    QStringList group;
    {
        const std::lock_guard lock(d->Mutex);
        d->Entries.removeIf([&](const auto& e) { return !e.value().Pending && !next.contains(e.key()); });
        if (d->Running || d->Cancelled || next.isEmpty())
            return;
        // Analysed or being analysed. A file a run left out is analysed alone when its turn comes (runs are not
        // repeated: the file FFmpeg stopped at would stop the next run too), but no longer counts as ahead.
        const auto covered = [&](const QString& f) {
            const auto e = d->Entries.constFind(f);
            return e != d->Entries.cend() && (e->Pending || e->Result);
        };
        if (covered(next.first()) && std::count_if(next.begin(), next.end(), covered) * 2 >= next.size())
            return;
        for (const QString& f : next) {
            if (d->Entries.contains(f) || group.contains(f))
                continue;
            // A file that is gone now is analysed by the caller when its turn comes, as before.
            const TFileStamp stamp = StampOf(f);
            if (!stamp.Exists)
                continue;
            d->Entries.insert(f, TEntry{stamp, true, std::nullopt});
            group << f;
        }
    }
    if (group.isEmpty())
        return;
    d->Join();
    d->Running = true;
    try {
        d->Worker = std::thread([d, group, ffmpegPath] {
            try {
                GetVideoFileInfos(group, ffmpegPath, d->Runner, [d, &group](qsizetype i, TVideoFileInfo&& info) {
                    const std::lock_guard lock(d->Mutex);
                    if (auto e = d->Entries.find(group[i]); e != d->Entries.end() && e->Pending) {
                        e->Result = std::move(info);
                        e->Pending = false;
                    }
                    WakeEventWait();
                });
            } catch (...) {
                // FFmpeg could not start: the caller's own analysis meets the same error and reports it.
            }
            {
                // What the run did not cover is left to the caller.
                const std::lock_guard lock(d->Mutex);
                for (const QString& f : group)
                    if (auto e = d->Entries.find(f); e != d->Entries.end())
                        e->Pending = false;
            }
            d->Running = false;
            WakeEventWait();
        });
    } catch (...) {
        // No thread to be had: the files are analysed one by one as they come.
        const std::lock_guard lock(d->Mutex);
        for (const QString& f : group)
            d->Entries.remove(f);
        d->Running = false;
    }
}

std::optional<TVideoFileInfo> TAnalysisPrefetch::Take(const QString& fileName,
                                                      const std::function<void()>& whileWaiting)
{
    TState* d = m_d.get();
    std::unique_lock lock(d->Mutex);
    for (;;) {
        const auto e = d->Entries.constFind(fileName);
        if (e == d->Entries.cend())
            return std::nullopt;
        if (!e->Pending)
            break;
        lock.unlock();
        // A caller that lets events run sleeps until the worker's result wakes it.
        if (!whileWaiting || !WaitForEvents(ConsoleEventWaitMs)) {
            if (whileWaiting)
                whileWaiting();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        lock.lock();
    }
    TEntry e = d->Entries.take(fileName);
    lock.unlock();
    if (!e.Result || StampOf(fileName) != e.Stamp)
        return std::nullopt;
    return std::move(e.Result);
}

void TAnalysisPrefetch::Cancel()
{
    TState* d = m_d.get();
    d->Cancelled = true;
    // The run ends by itself within moments; a child that hangs on its input is ended. The worker may be
    // about to start its FFmpeg, so the child is ended until the worker is through.
    while (d->Running) {
        d->Runner.TerminateChild();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    d->Join();
    {
        const std::lock_guard lock(d->Mutex);
        d->Entries.clear();
    }
    d->Cancelled = false;
}

} // namespace crvn
