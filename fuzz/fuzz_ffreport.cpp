// FFmpeg's report on its input ("ffmpeg -i"): the bytes before the first zero byte are the name FFmpeg was
// given, the rest is its output, split into lines as the runner does.

#include "fuzzsupport.h"
#include "media/ffreport.h"

using namespace crvn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto [name, report] = fuzz::SplitAtZero(fuzz::Bytes(data, size));
    const QStringList lines = ConsoleLines(fuzz::Text(report));
    TVideoFileInfo vfi;
    vfi.FileName = fuzz::Text(name);
    vfi.FileSize = qint64(size) * 1000;
    ParseFFmpegReport(lines, vfi);
    EstimateLoneVideoStreamSize(vfi);
    for (const QString& line : lines) {
        TimeStrToSeconds(line);
        StreamIndexOf(line);
        for (const QString& item : SplitStreamItems(line))
            FrameRateOf(item);
    }
    return 0;
}
