#pragma once
/// The analysis of the batch's next file, taken on a worker thread while the current file converts.

#include "media/videofileinfo.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace crvn {

/// One analysis ahead. The result is handed out only when the file is still the one analysed: same device,
/// inode, size, modification and change time as just before the analysis began. Otherwise (changed, gone,
/// FFmpeg not started) the caller analyses the file again itself, exactly as it would without the prefetch.
class TAnalysisPrefetch
{
public:
    TAnalysisPrefetch();
    /// Cancels and waits for the worker.
    ~TAnalysisPrefetch();
    TAnalysisPrefetch(const TAnalysisPrefetch&) = delete;
    TAnalysisPrefetch& operator=(const TAnalysisPrefetch&) = delete;

    /// Starts analysing fileName; a prefetch still running is cancelled first.
    void Start(const QString& fileName, const QString& ffmpegPath);
    /// Waits for the analysis of fileName, calling whileWaiting every few ms, and returns it if the file
    /// has not changed since it began.
    std::optional<TVideoFileInfo> Take(const QString& fileName, const std::function<void()>& whileWaiting = {});
    /// Ends the analysis's FFmpeg (if one runs) and waits for the worker; nothing is handed out afterwards.
    void Cancel();

private:
    struct TState;
    std::unique_ptr<TState> m_d;
};

} // namespace crvn
