#include "encoder/ffanalysis.h"

#include "core/appparams.h"
#include "encoder/conrun.h"
#include "media/mediainfolib.h"

#include <QFileInfo>

#include <algorithm>
#include <future>
#include <memory>

namespace crvn {

namespace {

// The record from FFmpeg's report on the file and the library's reading of it, in this order.
void CompleteAnalysis(const QStringList& report, const TMediaInfoFile& library, TVideoFileInfo& vfi)
{
    ParseFFmpegReport(report, vfi);
    library.Fill(vfi);
    EstimateLoneVideoStreamSize(vfi);
}

// A name FFmpeg echoes on one line of its own text, so that no report line can come from it.
bool OneLineName(const QString& name)
{
    return std::none_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// The number of an "Input #N, ..." line at the start of a line (a tag's text is always indented), or -1.
int InputNumberOf(const QString& line)
{
    static const QLatin1String head("Input #");
    if (!line.startsWith(head))
        return -1;
    qsizetype i = head.size();
    int n = 0;
    for (; i < line.size() && line[i].isDigit() && n < 100000; ++i)
        n = n * 10 + line[i].digitValue();
    return i > head.size() && line.mid(i, 2) == QLatin1String(", ") ? n : -1;
}

} // namespace

TVideoFileInfo GetVideoFileInfo(const QString& fileName, const QString& ffmpegPath)
{
    // A runner of its own: the analysis may run on a worker thread while a conversion runs, and never lets
    // the window's events run nor feeds the progress display.
    TConsoleRunner runner;
    return GetVideoFileInfo(fileName, ffmpegPath, runner);
}

TVideoFileInfo GetVideoFileInfo(const QString& fileName, const QString& ffmpegPath, TConsoleRunner& runner)
{
    TVideoFileInfo vfi;
    vfi.FileName = fileName;
    vfi.FileSize = MediaFileSize(fileName);
    if (!QFileInfo(fileName).isFile() || ffmpegPath.isEmpty() || !QFileInfo(ffmpegPath).isFile())
        return vfi;

    // The library reads the file while FFmpeg reports on it.
    auto library = std::async(std::launch::async, [fileName, dll = AppParams.MediaInfoDll] {
        return std::make_unique<TMediaInfoFile>(fileName, dll);
    });
    QStringList lines;
    // An absolute path, so a name beginning with "-" or holding a protocol prefix is read as a file.
    runner.Run(ffmpegPath, {QStringLiteral("-i"), QFileInfo(fileName).absoluteFilePath()}, lines);
    CompleteAnalysis(lines, *library.get(), vfi);
    return vfi;
}

void GetVideoFileInfos(const QStringList& fileNames, const QString& ffmpegPath, TConsoleRunner& runner,
                       const std::function<void(qsizetype index, TVideoFileInfo&& info)>& ready)
{
    if (ffmpegPath.isEmpty() || !QFileInfo(ffmpegPath).isFile())
        return;
    QList<qsizetype> inputs; // the index in fileNames of each FFmpeg input
    QStringList echoed;      // how FFmpeg names each input at the end of its "Input #N" line
    QStringList args;
    for (qsizetype i = 0; i < fileNames.size(); ++i) {
        const QFileInfo fi(fileNames[i]);
        if (!fi.isFile() || !OneLineName(fi.absoluteFilePath()))
            continue;
        inputs << i;
        echoed << QStringLiteral("from '") + fi.absoluteFilePath() + QStringLiteral("':");
        args << QStringLiteral("-i") << fi.absoluteFilePath();
    }
    if (inputs.isEmpty())
        return;

    // Input k's report is its "Input #k" line and the indented lines that follow it (FFmpeg indents every line
    // of it, a tag's continued text too). The first line after them that is not indented ends it, and shows
    // that FFmpeg went on: to the next input (whose probing may log text a file chose, so that text never
    // counts for this input), its own last word, or the error of an input it could not open. A report that
    // nothing follows was cut short.
    QStringList lines;
    int current = -1;        // the input whose report is being read
    qsizetype reportAt = -1; // where its lines begin
    bool usable = false;     // its line named the file it should
    bool ended = true;       // its last line has been read
    const auto handOut = [&](qsizetype end) {
        ended = true;
        if (!usable)
            return;
        const QString stream = QStringLiteral("Stream #%1:").arg(current);
        QStringList report = lines.mid(reportAt, end - reportAt);
        // As if the file had been FFmpeg's only input.
        for (QString& line : report)
            if (const qsizetype at = line.indexOf(stream); at >= 0 && line.trimmed().startsWith(stream))
                line.replace(at, stream.size(), QStringLiteral("Stream #0:"));
        const qsizetype index = inputs[current];
        TVideoFileInfo vfi;
        vfi.FileName = fileNames[index];
        vfi.FileSize = MediaFileSize(vfi.FileName);
        CompleteAnalysis(report, TMediaInfoFile(vfi.FileName, AppParams.MediaInfoDll), vfi);
        ready(index, std::move(vfi));
    };
    bool lost = false; // an input line out of order: nothing more is handed out, the rest is analysed alone
    const auto onLine = [&](std::uint32_t, const QString& line) {
        if (lost)
            return;
        const qsizetype at = lines.size() - 1;
        if (!ended && !line.startsWith(QLatin1Char(' ')))
            handOut(at);
        const int n = InputNumberOf(line);
        if (n < 0)
            return;
        if (n != current + 1 || n >= inputs.size()) {
            lost = true;
            return;
        }
        current = n;
        reportAt = at;
        ended = false;
        usable = line.endsWith(echoed[n]);
    };
    runner.Run(ffmpegPath, args, lines, onLine);
}

} // namespace crvn
