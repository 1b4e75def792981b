#pragma once
/// Reading FFmpeg's report on its input file into the analysis record (a pure parser over captured lines).

#include "media/videofileinfo.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace crvn {

/// Seconds of a clock text such as "00:01:30.50" ("," also accepted as decimal point, blanks ignored).
/// A text without ":" gives 0; a part that is not a number counts as 0.
double TimeStrToSeconds(const QString& text);

/// The items of one FFmpeg stream line: split at the commas outside parentheses, each trimmed; an empty text
/// after the last comma is no item. "yuv420p(tv, bt709, progressive)" stays one item.
QStringList SplitStreamItems(const QString& line);

/// The stream's index in the container: all digits after the ":" of "Stream #0:12[0x1](eng)", or nothing.
std::optional<int> StreamIndexOf(const QString& line);

/// The frame rate of an item such as "29.97 fps" or "25 tbr", or nothing.
std::optional<double> FrameRateOf(QString item);

/// Fills a record from FFmpeg's report lines: the duration line, then the stream lines (up to 64 kept,
/// 10 video and 48 audio streams described). Only lines whose trimmed text begins with "Duration:" or
/// "Stream #" count, so tags and file names that hold those words are never read as such.
/// `inputName` is the name FFmpeg was given (vfi.FileName when empty): FFmpeg echoes it verbatim, so the
/// lines a name with line breaks spreads over are recognised and left out.
void ParseFFmpegReport(const QStringList& lines, TVideoFileInfo& vfi, const QString& inputName = {});

/// When the file has exactly one video stream and no size for it, takes the file size less the audio streams.
void EstimateLoneVideoStreamSize(TVideoFileInfo& vfi);

} // namespace crvn
