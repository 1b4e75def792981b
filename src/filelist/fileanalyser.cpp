#include "filelist/fileanalyser.h"

#include "core/appparams.h"
#include "encoder/ffanalysis.h"
#include "filelist/filelist.h"
#include "media/mediainfolib.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <exception>

namespace crvn {

namespace {

// Tool paths are resolved on a copy: the workers must not see AppParams change under them.
TAppParams ResolvedTools()
{
    TAppParams ap = AppParams;
    LocateMediaInfoDll(ap);
    LocateFFmpeg(ap);
    return ap;
}

} // namespace

TVideoFileInfo AnalyseListedFile(const QString& fileName, TFileAnalysis depth, const QString& mediaInfoDll,
                                 const QString& ffmpeg)
{
    TVideoFileInfo vfi;
    if (depth == faNone)
        return vfi;
    ReadMediaInfo(fileName, mediaInfoDll, vfi);
    // A quick analysis that missed the video bit rate or frame rate is completed from FFmpeg's report.
    if (depth == faFull && vfi.NumberOfVideoStreams > 0 &&
        (vfi.VideoStreams[0].Bitrate < 1 || vfi.VideoStreams[0].FPS <= 0))
        vfi = GetVideoFileInfo(fileName, ffmpeg);
    return vfi;
}

TFileAnalyser::TFileAnalyser(TFileList& list, QObject* parent)
    : QObject(parent), m_list(list), m_generation(std::make_shared<std::atomic<std::uint64_t>>(0))
{
    // FFmpeg runs and the library both wait on the disk as much as on a core.
    m_pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 2, 4));
    m_drainTimer.setInterval(100);
    connect(&m_drainTimer, &QTimer::timeout, this, &TFileAnalyser::Drain);
    m_list.SetDeferredAnalysis([this](std::uint64_t id, const QString& file) { Enqueue(id, file); });
}

TFileAnalyser::~TFileAnalyser()
{
    m_list.SetDeferredAnalysis({});
    Cancel();
    m_pool.waitForDone();
    delete m_tools;
}

void TFileAnalyser::Enqueue(std::uint64_t rowId, const QString& fileName)
{
    const TFileAnalysis depth = AppParams.FileAnalysis;
    if (depth == faNone)
        return;
    // The tools are looked up once for a burst of additions, not once per file.
    if (!m_tools || m_toolsAge.hasExpired(2000)) {
        delete m_tools;
        m_tools = new TAppParams(ResolvedTools());
        m_toolsAge.start();
    }
    const std::uint64_t generation = m_generation->load();
    auto current = m_generation;
    ++m_pending;
    if (!m_drainTimer.isActive())
        m_drainTimer.start();
    m_pool.start([this, current, generation, rowId, fileName, depth, dll = m_tools->MediaInfoDll,
                  ff = m_tools->ffmpeg] {
        TVideoFileInfo vfi;
        if (current->load() != generation)
            return;
        try {
            vfi = AnalyseListedFile(fileName, depth, dll, ff);
        } catch (const std::exception&) {
            // FFmpeg could not be started: the row keeps empty analysis cells, as an unknown file does.
        }
        const std::lock_guard lock(m_doneMutex);
        m_done.push_back({generation, rowId, std::move(vfi)});
    });
}

void TFileAnalyser::Drain()
{
    std::vector<TDone> done;
    {
        const std::lock_guard lock(m_doneMutex);
        done.swap(m_done);
    }
    const std::uint64_t generation = m_generation->load();
    for (const TDone& d : done) {
        if (d.Generation != generation)
            continue; // counted out by Cancel
        --m_pending;
        if (m_list.ApplyAnalysis(d.RowId, d.Info))
            emit Analysed(d.RowId);
    }
    if (m_pending <= 0) {
        m_pending = 0;
        m_drainTimer.stop();
        if (!done.empty())
            emit Idle();
    }
}

void TFileAnalyser::Cancel()
{
    ++*m_generation;
    m_pool.clear();
    {
        const std::lock_guard lock(m_doneMutex);
        m_done.clear();
    }
    m_drainTimer.stop();
    const bool wasBusy = m_pending > 0;
    m_pending = 0;
    if (wasBusy)
        emit Idle();
}

bool TFileAnalyser::WaitForIdle(int timeoutMs)
{
    if (m_pending == 0)
        return true;
    // Sleeps in the event loop rather than spinning, so a caller measuring the window thread measures the window.
    QEventLoop loop;
    connect(this, &TFileAnalyser::Idle, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return m_pending == 0;
}

} // namespace crvn
