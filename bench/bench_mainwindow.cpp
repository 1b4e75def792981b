// The main window while files are added, driven offscreen: 10 000 files without analysis (goal: all rows
// visible in under 1 s) and 1 000 generated clips with the quick analysis (goal: the event loop never blocked
// longer than 100 ms while they are analysed). A 10 ms timer measures the longest block of the event loop.
// Usage: bench_mainwindow [files=10000] [clips=1000]

#include "core/appparams.h"
#include "filelist/fileanalyser.h"
#include "filelist/filelist.h"
#include "ui/formmain.h"

#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <ctime>

using namespace crvn;

namespace {

/// The longest gap between two ticks of a 10 ms timer: how long the event loop was held at most.
class TStallMeter : public QObject
{
public:
    TStallMeter()
    {
        m_timer.setInterval(10);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 gap = m_clock.restart();
            m_longest = std::max(m_longest, gap - 10);
        });
    }
    void Start()
    {
        m_longest = 0;
        m_clock.start();
        m_timer.start();
    }
    /// The block still running when measuring ends counts too.
    qint64 Stop()
    {
        m_timer.stop();
        return std::max(m_longest, m_clock.elapsed() - 10);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

bool MakeFolder(const QString& dir, int count, const QStringList& sources)
{
    QDir().mkpath(dir);
    for (int i = 0; i < count; ++i) {
        const QString f = QStringLiteral("%1/file %2.mp4").arg(dir).arg(i, 5, 10, QLatin1Char('0'));
        if (sources.isEmpty()) {
            QFile file(f);
            if (!file.open(QIODevice::WriteOnly) || file.write("x", 1) != 1)
                return false;
        } else if (!QFile::copy(sources[i % sources.size()], f)) {
            return false;
        }
    }
    return true;
}

/// CPU time of the window thread: the machine may be busy with other work, wall time alone would mislead.
double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

void Settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int fileCount = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int clipCount = argc > 2 ? std::atoi(argv[2]) : 1000;

    QTemporaryDir appDir;
    QTemporaryDir media;
    SetAppDirOverride(appDir.path());

    std::printf("Preparing %d empty files and %d clips...\n", fileCount, clipCount);
    QStringList sources;
    for (int i = 0; i < 10; ++i) {
        const QString clip = media.filePath(QStringLiteral("src%1.mp4").arg(i));
        if (!test::MakeClip(clip, {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"}, 1.0 + i * 0.1,
                            160 + 16 * i, 120 + 8 * i)) {
            std::fprintf(stderr, "ffmpeg could not make the clips\n");
            return 1;
        }
        sources << clip;
    }
    const QString plain = media.filePath(QStringLiteral("plain"));
    const QString clips = media.filePath(QStringLiteral("clips"));
    if (!MakeFolder(plain, fileCount, {}) || !MakeFolder(clips, clipCount, sources)) {
        std::fprintf(stderr, "could not write the files\n");
        return 1;
    }

    TFormMain w;
    w.show();
    Settle(300);
    TStallMeter meter;

    // 1. Files without analysis: the time until every row is in the grid and painted.
    AppParams.FileAnalysis = faNone;
    QElapsedTimer t;
    meter.Start();
    t.start();
    double cpu = ThreadCpuMs();
    w.AddDroppedPaths({plain});
    QApplication::processEvents();
    const qint64 visibleMs = t.elapsed();
    cpu = ThreadCpuMs() - cpu;
    const qint64 stall1 = meter.Stop();
    std::printf("%d files, no analysis: %d rows visible after %lld ms (window thread CPU %.0f ms; goal < 1000 ms); "
                "longest block %lld ms\n",
                fileCount, w.FileList().rowCount(), qint64(visibleMs), cpu, stall1);

    // 2. Clearing them.
    meter.Start();
    t.restart();
    w.Action(QStringLiteral("actClearFileList"))->trigger();
    QApplication::processEvents();
    std::printf("clearing %d rows: %lld ms; longest block %lld ms\n", fileCount, qint64(t.elapsed()), meter.Stop());

    // 3. Clips with the quick analysis: rows at once, analysis cells filled in off the window thread.
    AppParams.FileAnalysis = faQuick;
    meter.Start();
    t.restart();
    cpu = ThreadCpuMs();
    w.AddDroppedPaths({clips});
    const qint64 rowsMs = t.elapsed();
    w.Analyser().WaitForIdle(600000);
    const qint64 analysedMs = t.elapsed();
    Settle(50);
    cpu = ThreadCpuMs() - cpu;
    const qint64 stall3 = meter.Stop();
    int analysed = 0;
    for (int r = 0; r < w.FileList().rowCount(); ++r)
        analysed += w.FileList().Cell(r, colDuration).toDouble() > 0 ? 1 : 0;
    std::printf("%d clips, quick analysis: rows after %lld ms, %d analysed after %lld ms (%.2f ms per file; window "
                "thread CPU %.0f ms); longest block %lld ms (goal < 100 ms)\n",
                clipCount, rowsMs, analysed, analysedMs, clipCount ? double(analysedMs) / clipCount : 0.0, cpu,
                stall3);

    // 4. Both at once: 10 000 plain rows on the list while the clips are analysed again.
    w.Action(QStringLiteral("actClearFileList"))->trigger();
    AppParams.FileAnalysis = faNone;
    w.AddDroppedPaths({plain});
    AppParams.FileAnalysis = faQuick;
    meter.Start();
    t.restart();
    w.AddDroppedPaths({clips});
    w.Analyser().WaitForIdle(600000);
    const qint64 bothMs = t.elapsed();
    std::printf("%d clips analysed below %d rows: %lld ms; longest block %lld ms\n", clipCount, fileCount, bothMs,
                meter.Stop());

    // One control-state pass over the full list (run after every change of rows, checks or settings).
    t.restart();
    for (int i = 0; i < 100; ++i)
        w.InitControls();
    std::printf("InitControls with %d rows: %.2f ms per pass\n", w.FileList().rowCount(), t.elapsed() / 100.0);

    w.close();
    SetAppDirOverride({});
    return 0;
}
