// Adding files to the list: 10 000 files without analysis (goal: under 1 s in all) and 1 000 files with the
// quick analysis. Prints the time per file.

#include "core/appparams.h"
#include "filelist/filelist.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

using namespace crvn;

namespace {

// Names are zero-padded to five digits, so i = 7 gives "clip 00007.mp4". With no source, opening
// for writing creates an empty file. Otherwise a symlink is tried and a copy is the fallback. Any
// failure returns an empty list, which the caller detects through its size.
QStringList MakeFiles(const QString& dir, int count, const QString& source)
{
    QDir().mkpath(dir);
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QString f = QStringLiteral("%1/clip %2.mp4").arg(dir).arg(i, 5, 10, QLatin1Char('0'));
        if (source.isEmpty()) {
            QFile file(f);
            if (!file.open(QIODevice::WriteOnly))
                return {};
        } else if (!QFile::link(source, f) && !QFile::copy(source, f)) {
            return {};
        }
        files << f;
    }
    return files;
}

// Each call uses a fresh list, so no rows carry over. The timing includes CalcFooter. Only adds
// for which AddToList returned true are counted.
double AddAll(const QStringList& files, int* added)
{
    TFileList fl;
    QElapsedTimer t;
    t.start();
    int n = 0;
    for (const QString& f : files)
        n += fl.AddToList(f) ? 1 : 0;
    fl.CalcFooter();
    *added = n;
    return double(t.nsecsElapsed()) / 1e6;
}

// Same timing as AddAll, but the folder scan decides which files go in, and the count is what
// AddFolder returns.
double AddFolder(const QString& dir, int* added)
{
    TFileList fl;
    QElapsedTimer t;
    t.start();
    *added = fl.AddFolder(dir);
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    InitAppParams(AppParams);
    LocateMediaInfoDll(AppParams);
    QTemporaryDir tmp;
    if (!tmp.isValid())
        return 1;

    const QStringList plain = MakeFiles(tmp.filePath(QStringLiteral("plain")), 10000, {});
    // An empty list from MakeFiles also fails this check.
    if (plain.size() != 10000) {
        std::fprintf(stderr, "cannot create the files\n");
        return 1;
    }
    // The analysis mode is set in AppParams before each measurement that depends on it.
    AppParams.FileAnalysis = faNone;
    int added = 0;
    const double ms = AddAll(plain, &added);
    std::printf("analysis none, AddToList: %d files in %.1f ms, %.1f us per file (goal: under 1000 ms)\n", added, ms,
                ms * 1000 / added);
    // The same 10 000 files as above, added again to a new list through the folder scan.
    const double msFolder = AddFolder(tmp.filePath(QStringLiteral("plain")), &added);
    std::printf("analysis none, AddFolder: %d files in %.1f ms, %.1f us per file\n", added, msFolder,
                msFolder * 1000 / added);

    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    const QString clip = tmp.filePath(QStringLiteral("source.mp4"));
    // A missing ffmpeg or a nonzero exit skips only the quick-analysis part, and the program still
    // returns 0.
    if (ffmpeg.isEmpty() ||
        QProcess::execute(ffmpeg, {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                   QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                   QStringLiteral("testsrc=size=320x240:rate=25:duration=1"), QStringLiteral("-f"),
                                   QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=duration=1"),
                                   QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-c:a"),
                                   QStringLiteral("aac"), clip}) != 0) {
        std::fprintf(stderr, "ffmpeg cannot make the clip; quick analysis skipped\n");
        return 0;
    }
    // 1000 links to, or copies of, the one-second clip.
    const QStringList media = MakeFiles(tmp.filePath(QStringLiteral("media")), 1000, clip);
    AppParams.FileAnalysis = faQuick;
    const double msQuick = AddAll(media, &added);
    // The MediaInfo library path is shown, or "not found" when it is empty.
    std::printf("analysis quick, AddToList: %d files in %.1f ms, %.1f us per file (MediaInfo: %s)\n", added, msQuick,
                msQuick * 1000 / added,
                AppParams.MediaInfoDll.isEmpty() ? "not found" : qPrintable(AppParams.MediaInfoDll));
    return 0;
}
