/*
 * Estimates a batch's percentage and time left, weighing each file by its duration, with unknown
 * durations taking the mean. All times are active times with pauses subtracted. Each run's time is
 * measured from its first to its last changed progress report, and that gives a speed in
 * milliseconds per weighted unit. The rest of a file's time (analysis, breaks) is averaged over
 * finished files. The expected order is Start, then for each file FileStarted, RunStarted,
 * RunProgress and RunEnded per pass, and FileFinished.
 */
#include "batch/batchestimate.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace crvn {

namespace {

// Too little encoding measured gives a speed that jumps about.
constexpr qint64 MinRunMsForSpeed = 300;

} // namespace

QString RemainingTimeText(qint64 ms)
{
    // Rounds to the nearest second: 59 400 ms gives "0:59", and 3 599 600 ms gives 3600 s, shown
    // as "1:00:00".
    const qint64 s = std::max<qint64>(0, (ms + 500) / 1000);
    if (s >= 3600)
        return QStringLiteral("%1:%2:%3")
            .arg(s / 3600)
            .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(s % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

TBatchEstimate::TBatchEstimate(Clock clock) : m_clock(std::move(clock)) {}

qint64 TBatchEstimate::Now() const
{
    // An injected clock replaces the steady clock.
    if (m_clock)
        return m_clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

qint64 TBatchEstimate::ActiveNow() const
{
    // While paused, time stands at the pause's start: start 0, 2000 ms paused before, now 10 000
    // gives 8000.
    return (m_pauseStart >= 0 ? m_pauseStart : Now()) - m_start - m_pausedTotal;
}

double TBatchEstimate::Weight(int index) const
{
    if (index < 0 || index >= m_durations.size())
        return 0;
    return m_durations[index] > 0 ? m_durations[index] : m_meanDuration;
}

void TBatchEstimate::UpdateMean()
{
    double sum = 0;
    int known = 0;
    for (double d : m_durations)
        if (d > 0) {
            sum += d;
            ++known;
        }
    // When no duration is known every file weighs 1.0, so all files count equally.
    m_meanDuration = known > 0 ? sum / known : 1.0;
}

void TBatchEstimate::Start(const QList<double>& durationsMs, int passes)
{
    // Every field goes back to its default except the clock, which is carried over.
    const Clock clock = m_clock;
    *this = TBatchEstimate(clock);
    m_durations = durationsMs;
    m_skipped = QList<bool>(durationsMs.size(), false);
    m_passes = std::max(1, passes);
    UpdateMean();
    m_start = Now();
}

void TBatchEstimate::FileStarted(int index)
{
    m_current = index;
    m_fileStart = ActiveNow();
    m_fileRunMs = 0;
    m_pass = 0;
    m_passesDone = 0;
    m_runPercent = 0;
    m_runStart = -1;
}

void TBatchEstimate::SetDuration(int index, double durationMs)
{
    if (index >= 0 && index < m_durations.size() && durationMs > 0) {
        m_durations[index] = durationMs;
        UpdateMean();
    }
}

void TBatchEstimate::SetPasses(int passes)
{
    m_passes = std::max(1, passes);
}

void TBatchEstimate::RunStarted(int pass)
{
    m_pass = pass;
    m_runPercent = 0;
    m_runStart = ActiveNow();
    // The run's time only counts from its first progress report, so FFmpeg's start-up is not taken
    // as encoding time.
    m_measureStart = -1;
}

void TBatchEstimate::RunProgress(int percent)
{
    if (m_pass <= 0)
        return;
    const int p = std::clamp(percent, 0, 100);
    // FFmpeg repeats its progress line; only a change says where the run is now.
    if (m_measureStart >= 0 && p == m_runPercent)
        return;
    m_runPercent = p;
    m_lastReport = ActiveNow();
    // The first report sets the baseline: from 5% at 2000 ms to 100% at 12 000 ms, 10 000 ms are
    // booked for 95% of the file's weight.
    if (m_measureStart < 0) {
        m_measureStart = ActiveNow();
        m_measurePercent = m_runPercent;
    }
}

void TBatchEstimate::RunEnded()
{
    if (m_runStart < 0)
        return;
    if (m_measureStart >= 0) {
        const qint64 ms = m_lastReport - m_measureStart;
        m_fileRunMs += ms;
        m_runMs += ms;
        m_runWorkDone += Weight(m_current) * (m_runPercent - m_measurePercent) / 100.0;
    }
    m_measureStart = -1;
    m_passesDone += 1;
    m_pass = 0;
    m_runPercent = 0;
    m_runStart = -1;
}

void TBatchEstimate::FileFinished(bool skipped)
{
    if (m_current < 0 || m_current >= m_durations.size())
        return;
    RunEnded();
    if (skipped) {
        m_skipped[m_current] = true;
    } else {
        // Time in the file outside its measured runs goes to the around time; skipped files are
        // not timed.
        m_aroundMs += ActiveNow() - m_fileStart - m_fileRunMs;
        ++m_finishedTimed;
    }
    ++m_finished;
    // A finished file counts whole, however its last run ended.
    m_passesDone = m_passes;
}

void TBatchEstimate::SetPaused(bool paused)
{
    // A repeated pause keeps the first start, and a resume without a pause adds nothing.
    if (paused && m_pauseStart < 0) {
        m_pauseStart = Now();
    } else if (!paused && m_pauseStart >= 0) {
        m_pausedTotal += Now() - m_pauseStart;
        m_pauseStart = -1;
    }
}

TBatchProgress TBatchEstimate::Progress() const
{
    TBatchProgress p;
    p.FilesTotal = int(m_durations.size());
    p.FileNo = std::min(m_current + 1, p.FilesTotal);
    p.Paused = m_pauseStart >= 0;
    if (m_durations.isEmpty())
        return p;

    const qint64 now = ActiveNow();
    const bool inRun = m_runStart >= 0;
    const double runFraction = inRun ? m_runPercent / 100.0 : 0.0;
    double total = 0;
    double done = 0;
    for (int i = 0; i < m_durations.size(); ++i) {
        if (m_skipped[i])
            continue;
        const double w = Weight(i) * m_passes;
        total += w;
        // Files before the current one count as done in full; the current one counts in full only
        // once finished.
        if (i < m_current || (i == m_current && m_finished > m_current))
            done += w;
    }
    const bool currentOpen = m_current >= 0 && m_finished <= m_current;
    // Passes done plus the share of the running pass, capped at the pass count: 2 passes with pass
    // 2 at 40% give 1.4.
    const double currentDonePasses = currentOpen ? std::min<double>(m_passes, m_passesDone + runFraction) : 0;
    if (currentOpen)
        done += Weight(m_current) * currentDonePasses;
    p.Percent = total > 0 ? int(std::clamp(std::floor(100.0 * done / total), 0.0, 100.0)) : 0;

    // Encoding speed in duration units per millisecond of run time.
    const bool measuring = inRun && m_measureStart >= 0;
    // Between two reports the run is taken to go on at the measured speed: the estimate counts down.
    const qint64 runMs = m_runMs + (measuring ? m_lastReport - m_measureStart : 0);
    const qint64 sinceReport = measuring ? now - m_lastReport : 0;
    const double runWork =
        m_runWorkDone + (measuring ? Weight(m_current) * (m_runPercent - m_measurePercent) / 100.0 : 0);
    // Below 300 ms of measured run time, or with no measured work, RemainingMs keeps its default.
    if (runMs < MinRunMsForSpeed || runWork <= 0)
        return p;
    const double msPerUnit = runMs / runWork;

    const qint64 currentAround =
        currentOpen ? now - m_fileStart - m_fileRunMs - (measuring ? now - m_measureStart : 0) : 0;
    // Before any file has finished, the current file's around time so far stands for every file.
    const double around = m_finishedTimed > 0 ? double(m_aroundMs) / m_finishedTimed : double(currentAround);
    double left = 0;
    if (currentOpen)
        left += std::max(0.0, around - currentAround) +
                std::max(0.0, Weight(m_current) * (m_passes - currentDonePasses) * msPerUnit - sinceReport);
    for (int i = std::max(0, m_current + 1); i < m_durations.size(); ++i)
        if (!m_skipped[i])
            left += around + Weight(i) * m_passes * msPerUnit;
    p.RemainingMs = qint64(std::llround(left));
    return p;
}

} // namespace crvn
