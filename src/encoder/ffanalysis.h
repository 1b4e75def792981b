#pragma once
/// The full analysis of one media file: FFmpeg's report on its input, completed by the MediaInfo library.

#include "media/ffreport.h"
#include "media/videofileinfo.h"

#include <QString>

namespace crvn {

/// Runs FFmpeg on the file alone, reads its report, completes the record with the MediaInfo library at
/// AppParams.MediaInfoDll and estimates a lone video stream's size. A missing file or FFmpeg gives a record
/// with only the name and size. Throws std::system_error when FFmpeg cannot be started. Uses a runner of its
/// own (no events pumped, no line sink): safe to call from worker threads, also while a conversion runs.
TVideoFileInfo GetVideoFileInfo(const QString& fileName, const QString& ffmpegPath);

} // namespace crvn
