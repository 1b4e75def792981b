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

// FFmpeg's last line when it was given inputs only: every input before it was reported in full.
const QLatin1String NoOutputLine("At least one output file must be specified");

void CompleteAnalysis(const QString& fileName, const QStringList& report, TVideoFileInfo& vfi)
{
    ParseFFmpegReport(report, vfi);
    ReadMediaInfo(fileName, AppParams.MediaInfoDll, vfi);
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

    // The library reads the file while FFmpeg reports on it; the record is still filled in the usual order.
    auto library = std::async(std::launch::async, [fileName, dll = AppParams.MediaInfoDll] {
        return std::make_unique<TMediaInfoFile>(fileName, dll);
    });
    QStringList lines;
    // An absolute path, so a name beginning with "-" or holding a protocol prefix is read as a file.
    runner.Run(ffmpegPath, {QStringLiteral("-i"), QFileInfo(fileName).absoluteFilePath()}, lines);
    ParseFFmpegReport(lines, vfi);
    library.get()->Fill(vfi);
    EstimateLoneVideoStreamSize(vfi);
    return vfi;
}

void GetVideoFileInfos(const QStringList& fileNames, const QString& ffmpegPath, TConsoleRunner& runner,
                       const std::function<void(qsizetype index, TVideoFileInfo&& info)>& ready)
{
    if (ffmpegPath.isEmpty() || !QFileInfo(ffmpegPath).isFile())
        return;
    QList<qsizetype> inputs; // the index in fileNames of each FFmpeg input
    QStringList echoed;      // how FFmpeg names each input at the end of its "Input #N" line
    QStringList given;       // each input's name as given, which begins FFmpeg's line when it cannot open it
    QStringList args;
    for (qsizetype i = 0; i < fileNames.size(); ++i) {
        const QFileInfo fi(fileNames[i]);
        if (!fi.isFile() || !OneLineName(fi.absoluteFilePath()))
            continue;
        inputs << i;
        echoed << QStringLiteral("from '") + fi.absoluteFilePath() + QStringLiteral("':");
        given << fi.absoluteFilePath() + QStringLiteral(": ");
        args << QStringLiteral("-i") << fi.absoluteFilePath();
    }
    if (inputs.isEmpty())
        return;

    // Input k's report runs from its "Input #k" line up to the next input's line (or FFmpeg's last line); the
    // probing of the next input only begins once it is printed whole.
    QStringList lines;
    int current = -1;        // the input whose report is being read
    qsizetype reportAt = -1; // where its lines begin
    bool usable = false;     // its line named the file it should
    const auto handOut = [&](qsizetype end) {
        if (current < 0 || !usable)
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
        CompleteAnalysis(vfi.FileName, report, vfi);
        ready(index, std::move(vfi));
    };
    bool lost = false; // a line out of order: nothing more is handed out, the rest is analysed alone
    const auto onLine = [&](std::uint32_t, const QString& line) {
        const int n = lost ? -1 : InputNumberOf(line);
        if (n < 0)
            return;
        if (n != current + 1 || n >= inputs.size()) {
            lost = true;
            return;
        }
        handOut(lines.size() - 1);
        current = n;
        reportAt = lines.size() - 1;
        usable = line.endsWith(echoed[n]);
    };
    runner.Run(ffmpegPath, args, lines, onLine);
    // The report read last is whole when FFmpeg went on: to its own last word after the last input, or to
    // opening the next input, which it could not ("NAME: Invalid data found ...").
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    if (lost || current < 0 || lines.isEmpty())
        return;
    const QString& last = lines.last();
    if (current == inputs.size() - 1 ? last == NoOutputLine : last.startsWith(given[current + 1]))
        handOut(lines.size() - 1);
}

} // namespace crvn
