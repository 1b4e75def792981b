#pragma once
/// The analyses of the batch's next files, taken on a worker thread while the current file converts.

#include "media/videofileinfo.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace crvn {

/// Analyses ahead, several files to one FFmpeg run (its start-up costs more than its report on a short file).
/// A result is handed out only when the file is still the one analysed: same device, inode, size,
/// modification and change time as just before its analysis began. Otherwise (changed, gone, not covered by
/// the run) the caller analyses the file again itself, exactly as it would without the analyses ahead.
class TAnalysisPrefetch
{
public:
    /// How many files one FFmpeg run analyses at most.
    static constexpr int GroupSize = 8;

    TAnalysisPrefetch();
    /// Cancels and waits for the worker.
    ~TAnalysisPrefetch();
    TAnalysisPrefetch(const TAnalysisPrefetch&) = delete;
    TAnalysisPrefetch& operator=(const TAnalysisPrefetch&) = delete;

    /// The files that come next, in order (the first GroupSize count). Results for other files are dropped.
    /// When no run is going and fewer than half of them (or not the first) are analysed or being analysed,
    /// one run starts for the rest.
    void Ahead(const QStringList& upcoming, const QString& ffmpegPath);
    /// Waits for the analysis of fileName if a run covers it, calling whileWaiting every few ms, and returns it
    /// if the file has not changed since it began. Each result is handed out once.
    std::optional<TVideoFileInfo> Take(const QString& fileName, const std::function<void()>& whileWaiting = {});
    /// Ends the run's FFmpeg (if one runs) and waits for the worker; nothing is handed out afterwards.
    void Cancel();

private:
    struct TState;
    std::unique_ptr<TState> m_d;
};

} // namespace crvn
