// Version texts of the Linux tools, which carry no version resource: FFmpeg is asked on its command line,
// the MediaInfo library through its own option call.

#include "tools/toolsreport.h"

#include "encoder/conrun.h"
#include "media/mediainfolib.h"

#include <QStringList>

#include <exception>

namespace crvn {

QString FFmpegVersionLine(const QString& ffmpeg)
{
    if (ffmpeg.isEmpty())
        return {};
    QStringList lines;
    try {
        // A runner of its own: the report may be asked for while a conversion holds the default runner, or on
        // a worker thread; and its lines are no conversion output for the progress display.
        TConsoleRunner runner;
        runner.Run(ffmpeg, {QStringLiteral("-version")}, lines);
    } catch (const std::exception&) {
        return {}; // not runnable here: the report simply has no version line
    }
    for (const QString& line : lines) {
        if (!line.trimmed().isEmpty())
            return line.trimmed();
    }
    return {};
}

QString MediaInfoLibraryVersion(const QString& library)
{
    return MediaInfoOption(library, QStringLiteral("Info_Version")).trimmed();
}

} // namespace crvn
