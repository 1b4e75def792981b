#include "batch/prefetch.h"

#include "encoder/conrun.h"
#include "encoder/ffanalysis.h"

#include <QFile>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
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

} // namespace

struct TAnalysisPrefetch::TState
{
    QString FileName;
    TFileStamp Stamp;
    TConsoleRunner Runner;
    std::thread Worker;
    std::atomic<bool> Cancelled{false};
    std::atomic<bool> Done{false};
    // Written by the worker, read after the join.
    std::optional<TVideoFileInfo> Result;
};

TAnalysisPrefetch::TAnalysisPrefetch() = default;

TAnalysisPrefetch::~TAnalysisPrefetch()
{
    Cancel();
}

void TAnalysisPrefetch::Start(const QString& fileName, const QString& ffmpegPath)
{
    Cancel();
    m_d = std::make_unique<TState>();
    m_d->FileName = fileName;
    m_d->Stamp = StampOf(fileName);
    // A file that is gone now is analysed by the caller when its turn comes, as before.
    if (!m_d->Stamp.Exists)
        return;
    TState* d = m_d.get();
    d->Worker = std::thread([d, ffmpegPath] {
        try {
            TVideoFileInfo info = GetVideoFileInfo(d->FileName, ffmpegPath, d->Runner);
            if (!d->Cancelled)
                d->Result = std::move(info);
        } catch (...) {
            // FFmpeg could not start: the caller's own analysis meets the same error and reports it.
        }
        d->Done = true;
    });
}

std::optional<TVideoFileInfo> TAnalysisPrefetch::Take(const QString& fileName,
                                                      const std::function<void()>& whileWaiting)
{
    if (!m_d)
        return std::nullopt;
    if (m_d->FileName != fileName) {
        Cancel();
        return std::nullopt;
    }
    while (whileWaiting && m_d->Worker.joinable() && !m_d->Done) {
        whileWaiting();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (m_d->Worker.joinable())
        m_d->Worker.join();
    std::optional<TVideoFileInfo> result = std::move(m_d->Result);
    const bool unchanged = StampOf(fileName) == m_d->Stamp;
    m_d.reset();
    if (!unchanged)
        return std::nullopt;
    return result;
}

void TAnalysisPrefetch::Cancel()
{
    if (!m_d)
        return;
    m_d->Cancelled = true;
    // The analysis ends by itself within moments; a child that hangs on its input is ended.
    while (m_d->Worker.joinable()) {
        m_d->Runner.TerminateChild();
        if (m_d->Runner.ProcessId() == 0) {
            m_d->Worker.join();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_d.reset();
}

} // namespace crvn
