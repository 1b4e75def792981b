#pragma once
/// Analysis of listed files off the window thread: rows appear at once and their analysis cells fill in as each
/// file's analysis finishes. Rows are named by their ids, never by their index, so removing, sorting or clearing
/// rows meanwhile is safe: a result for a row that is gone is dropped.

#include "core/appparams.h"
#include "core/types.h"
#include "media/videofileinfo.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace crvn {

class TFileList;

/// The analysis of a file added to the list, by depth: none, the MediaInfo library alone, or that completed
/// by FFmpeg's report when the library missed the video bit rate or frame rate. Safe on any thread.
TVideoFileInfo AnalyseListedFile(const QString& fileName, TFileAnalysis depth, const QString& mediaInfoDll,
                                 const QString& ffmpeg);

/// Takes over the list's analyses while it lives (the list's AddToList then returns without analysing).
class TFileAnalyser : public QObject
{
    Q_OBJECT
public:
    explicit TFileAnalyser(TFileList& list, QObject* parent = nullptr);
    /// Drops what is queued and waits for the running analyses; their results are discarded.
    ~TFileAnalyser() override;

    /// Queues the analysis of a row's file at the depth AppParams says now.
    void Enqueue(std::uint64_t rowId, const QString& fileName);
    /// Drops every queued analysis; results of those running are discarded.
    void Cancel();
    /// Analyses queued or running whose results are still wanted.
    int Pending() const { return m_pending; }
    /// Runs events until nothing is pending or the time is up; true when idle (tests, benchmarks).
    bool WaitForIdle(int timeoutMs);

signals:
    /// A row received its analysis.
    void Analysed(std::uint64_t rowId);
    /// The last pending analysis has finished.
    void Idle();

private:
    struct TDone
    {
        std::uint64_t Generation;
        std::uint64_t RowId;
        TVideoFileInfo Info;
    };
    /// Applies the results gathered since the last call: the rows change in batches, so the view repaints and
    /// the window recounts a few times a second, not once per file.
    void Drain();

    TFileList& m_list;
    QThreadPool m_pool;
    std::shared_ptr<std::atomic<std::uint64_t>> m_generation;
    int m_pending = 0;
    std::mutex m_doneMutex;
    std::vector<TDone> m_done;
    QTimer m_drainTimer;
    TAppParams* m_tools = nullptr;
    QElapsedTimer m_toolsAge;
};

} // namespace crvn
