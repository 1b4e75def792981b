// The MediaInfo values of a file, in the library's raw text form ("mediainfo --Full --Language=raw": a line
// naming the stream kind, "General", "Video", "Audio #2" ..., then "Name : value" lines). After a zero byte
// comes FFmpeg's report, read first, as the full analysis does.

#include "fuzzsupport.h"
#include "media/ffreport.h"
#include "media/mediainfolib.h"

#include <QHash>

using namespace crvn;

namespace {

int KindOf(const QString& heading)
{
    static const char* const kinds[] = {"General", "Video", "Audio", "Text", "Other", "Image", "Menu"};
    for (int k = 0; k < 7; ++k)
        if (heading.startsWith(QLatin1String(kinds[k])))
            return k;
    return -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto [info, report] = fuzz::SplitAtZero(fuzz::Bytes(data, size));
    QHash<QString, QString> values;
    int kind = -1;
    int counts[7] = {};
    for (const QString& line : ConsoleLines(fuzz::Text(info))) {
        const qsizetype colon = line.indexOf(QLatin1String(" : "));
        if (colon < 0) {
            kind = KindOf(line.trimmed());
            if (kind >= 0)
                ++counts[kind];
            continue;
        }
        if (kind < 0)
            continue;
        const QString key = QStringLiteral("%1/%2/%3").arg(kind).arg(counts[kind] - 1).arg(line.left(colon).trimmed());
        if (!values.contains(key))
            values.insert(key, line.mid(colon + 3).trimmed());
    }
    TVideoFileInfo vfi;
    vfi.FileSize = qint64(size) * 1000;
    ParseFFmpegReport(ConsoleLines(fuzz::Text(report)), vfi);
    FillFromMediaInfo(
        [&values](int k, int no, const char* param) {
            return values.value(QStringLiteral("%1/%2/%3").arg(k).arg(no).arg(QLatin1String(param)));
        },
        vfi);
    EstimateLoneVideoStreamSize(vfi);
    return 0;
}
