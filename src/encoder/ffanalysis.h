#pragma once
/// The full analysis of one media file: FFmpeg's report on its input, completed by the MediaInfo library.

#include "media/ffreport.h"
#include "media/videofileinfo.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace crvn {

class TConsoleRunner;

/// Runs FFmpeg on the file alone, reads its report, completes the record with the MediaInfo library at
/// AppParams.MediaInfoDll and estimates a lone video stream's size. A missing file or FFmpeg gives a record
/// with only the name and size. Throws std::system_error when FFmpeg cannot be started. Uses a runner of its
/// own (no events pumped, no line sink): safe to call from worker threads, also while a conversion runs.
TVideoFileInfo GetVideoFileInfo(const QString& fileName, const QString& ffmpegPath);
/// The same on the caller's runner, which another thread may end (TerminateChild) to cut the analysis short.
TVideoFileInfo GetVideoFileInfo(const QString& fileName, const QString& ffmpegPath, TConsoleRunner& runner);

/// Analyses several files with one FFmpeg run (FFmpeg's start-up costs more than its report on a short file):
/// FFmpeg reports on its inputs one after another, and as soon as a file's report is complete its record,
/// filled exactly as GetVideoFileInfo fills it, goes to `ready` with the file's index in fileNames (on the
/// calling thread). Files that are not handed out (missing, a name with a control character, a report cut
/// short or not recognised, every file after one FFmpeg could not open) are for the caller to analyse alone.
/// Throws std::system_error when FFmpeg cannot be started; the runner's TerminateChild cuts the run short.
void GetVideoFileInfos(const QStringList& fileNames, const QString& ffmpegPath, TConsoleRunner& runner,
                       const std::function<void(qsizetype index, TVideoFileInfo&& info)>& ready);

} // namespace crvn
