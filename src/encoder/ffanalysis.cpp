#include "encoder/ffanalysis.h"

#include "core/appparams.h"
#include "encoder/conrun.h"
#include "media/mediainfolib.h"

#include <QFileInfo>

namespace crvn {

TVideoFileInfo GetVideoFileInfo(const QString& fileName, const QString& ffmpegPath)
{
    TVideoFileInfo vfi;
    vfi.FileName = fileName;
    vfi.FileSize = MediaFileSize(fileName);
    if (!QFileInfo(fileName).isFile() || ffmpegPath.isEmpty() || !QFileInfo(ffmpegPath).isFile())
        return vfi;

    QStringList lines;
    // A runner of its own: the analysis may run on a worker thread while a conversion runs, and never lets
    // the window's events run nor feeds the progress display.
    TConsoleRunner runner;
    // An absolute path, so a name beginning with "-" or holding a protocol prefix is read as a file.
    runner.Run(ffmpegPath, {QStringLiteral("-i"), QFileInfo(fileName).absoluteFilePath()}, lines);
    ParseFFmpegReport(lines, vfi);
    ReadMediaInfo(fileName, AppParams.MediaInfoDll, vfi);
    EstimateLoneVideoStreamSize(vfi);
    return vfi;
}

} // namespace crvn
