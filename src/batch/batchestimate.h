#pragma once
/// How far a batch is and how long it still needs: the work of a file is its duration (times its passes);
/// the time left is the remaining work at the encoding speed measured so far plus, for every file still to
/// come, the average time spent around the runs (naming, analysis, short pauses). Paused time counts for
/// nothing.

#include <QList>
#include <QtGlobal>
#include <functional>

namespace crvn {

/// What the window and the command-line program show about the whole batch.
struct TBatchProgress
{
    int FileNo = 0;          ///< 1-based number of the current checked file
    int FilesTotal = 0;      ///< number of checked files
    int Percent = 0;         ///< of the whole batch's work, 0..100
    qint64 RemainingMs = -1; ///< -1 while there is nothing to estimate from
    bool Paused = false;
    bool operator==(const TBatchProgress&) const = default;
};

/// "1:05:09", "4:07", "0:09": the time left as the progress line shows it.
QString RemainingTimeText(qint64 ms);

class TBatchEstimate
{
public:
    /// Milliseconds of a monotonic clock; the default is a steady clock.
    using Clock = std::function<qint64()>;
    explicit TBatchEstimate(Clock clock = {});

    /// A batch starts: the durations (ms) of its checked files in order; a duration <= 0 is unknown and is
    /// taken as the average of the known ones.
    void Start(const QList<double>& durationsMs, int passes = 1);
    /// File `index` (0-based among the checked files) begins; a known duration (from its analysis) replaces
    /// the listed one.
    void FileStarted(int index);
    void SetDuration(int index, double durationMs);
    void SetPasses(int passes);
    /// FFmpeg starts pass `pass` of the current file, and ends it.
    void RunStarted(int pass);
    void RunEnded();
    /// The percentage of the current pass (from FFmpeg's frame counter).
    void RunProgress(int percent);
    /// The current file is finished; a skipped file took no encoding and leaves the batch's work.
    void FileFinished(bool skipped);
    void SetPaused(bool paused);

    TBatchProgress Progress() const;

private:
    qint64 Now() const;
    qint64 ActiveNow() const; ///< time since Start without the pauses
    double Weight(int index) const;
    void UpdateMean();

    Clock m_clock;
    QList<double> m_durations;
    QList<bool> m_skipped;
    double m_meanDuration = 1.0; ///< stands in for an unknown duration
    int m_passes = 1;
    int m_current = -1;
    int m_finished = 0;      ///< files finished, skipped ones included
    int m_finishedTimed = 0; ///< finished files that were not skipped
    qint64 m_start = 0;
    qint64 m_pausedTotal = 0;
    qint64 m_pauseStart = -1;
    qint64 m_fileStart = 0; ///< active time at the current file's start
    qint64 m_runStart = -1; ///< active time at the current run's start, -1 outside runs
    /// Active time and percentage at the run's first progress report: FFmpeg's start-up before it counts as
    /// time around the run, so that it does not pass for slow encoding.
    qint64 m_measureStart = -1;
    int m_measurePercent = 0;
    qint64 m_lastReport = -1; ///< active time of the run's latest progress report
    qint64 m_fileRunMs = 0;   ///< the current file's finished runs
    qint64 m_runMs = 0;       ///< all finished runs
    qint64 m_aroundMs = 0;    ///< time around the runs of the finished, not skipped files
    double m_runWorkDone = 0; ///< work of finished runs (duration units)
    int m_pass = 0;           ///< the current file's running pass, 0 outside runs
    int m_passesDone = 0;     ///< the current file's finished passes
    int m_runPercent = 0;
};

} // namespace crvn
