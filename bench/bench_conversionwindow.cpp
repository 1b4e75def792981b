// A conversion through the real progress and errors windows (offscreen unless a display is chosen), once
// plain and once with "-v debug" (FFmpeg's output flood). Prints the longest event-loop stall seen by a
// 10 ms timer and the program's own CPU time per second of conversion (FFmpeg's time not counted), over the
// whole batch and over the time FFmpeg runs (the batch less each file's start: window, analysis, pauses).
// Goals: stall <= 50 ms; own CPU <= 1 % of a core plain, <= 3 % with -v debug.
// Usage: bench_conversionwindow [FILES] [SECONDS_PER_CLIP] [WIDTHxHEIGHT] [--fail] [--linger SECONDS]
//   --fail adds a file FFmpeg cannot read (the errors window opens); --linger keeps the windows open at the
//   end (for a screenshot).

#include "core/appparams.h"
#include "encoder/conrun.h"
#include "filelist/filelist.h"
#include "ui/conversion.h"
#include "ui/formerrors.h"
#include "ui/formprogress.h"

#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <sys/resource.h>

using namespace crvn;

namespace {

class THost : public TConversionHost
{
public:
    QWidget Window;
    QWidget Panel{&Window};
    TFileList List;
    EncoderSettings Settings;
    QWidget* HostWindow() override { return &Window; }
    TFileList& FileList() override { return List; }
    EncoderSettings CurrentSettings() override { return Settings; }
    void LockWindow(bool locked) override { Panel.setEnabled(!locked); }
    void CloseApplication() override {}
};

double OwnCpuSeconds()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct TFigures
{
    double Seconds = 0;
    double CpuPercent = 0;
    double RunCpuPercent = 0; ///< only while an FFmpeg runs: without each file's start (window, analysis)
    qint64 MaxStallMs = 0;
    int Over50 = 0;
    int Refreshes = 0;
    int PaneResets = 0;
};

TFigures Convert(THost& host, TConversion& conv, const QString& params)
{
    host.Settings.meParams = params;
    for (int r = 0; r < host.List.rowCount(); ++r) {
        const QString out = host.List.GetNgFullFileName(r).section(QLatin1Char('.'), 0, -2) + QStringLiteral(".avi");
        QFile::remove(out);
    }
    TFigures f;
    QElapsedTimer clock;
    qint64 last = -1;
    // The time and CPU while an FFmpeg runs, as seen by the tick.
    qint64 runStartMs = -1, runLastMs = 0;
    double runStartCpu = 0, runLastCpu = 0, runCpu = 0;
    qint64 runMs = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        const bool running = RunningProcessId() != 0;
        if (running && runStartMs < 0) {
            runStartMs = now;
            runStartCpu = OwnCpuSeconds();
        } else if (running) {
            runLastMs = now;
            runLastCpu = OwnCpuSeconds();
        } else if (runStartMs >= 0) {
            runMs += runLastMs - runStartMs;
            runCpu += runLastCpu - runStartCpu;
            runStartMs = -1;
        }
        if (last >= 0 && conv.Driver()) {
            const qint64 gap = now - last;
            f.MaxStallMs = std::max(f.MaxStallMs, gap);
            if (gap > 50) {
                ++f.Over50;
                if (qEnvironmentVariableIsSet("BENCH_TRACE"))
                    std::fprintf(stderr, "  %6lld ms: %lld ms stall, file %d, pid %u, frames %u\n", now, gap,
                                 conv.Driver()->State().FileNo, RunningProcessId(),
                                 conv.Driver()->State().ExpectedFrames);
            }
        }
        last = now;
    });
    const int refreshes = conv.ProgressWindow().Refreshes();
    const int resets = conv.ProgressWindow().PaneResets();
    const double cpu0 = OwnCpuSeconds();
    clock.start();
    tick.start(10);
    QEventLoop loop;
    QObject::connect(&conv, &TConversion::Finished, &loop, &QEventLoop::quit);
    conv.Start();
    loop.exec();
    f.Seconds = clock.elapsed() / 1000.0;
    if (runStartMs >= 0 && runLastMs > runStartMs) {
        runMs += runLastMs - runStartMs;
        runCpu += runLastCpu - runStartCpu;
    }
    f.CpuPercent = 100.0 * (OwnCpuSeconds() - cpu0) / f.Seconds;
    f.RunCpuPercent = runMs > 0 ? 100.0 * runCpu / (runMs / 1000.0) : 0;
    f.Refreshes = conv.ProgressWindow().Refreshes() - refreshes;
    f.PaneResets = conv.ProgressWindow().PaneResets() - resets;
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool fail = args.removeAll(QStringLiteral("--fail")) > 0;
    int linger = 0;
    if (const qsizetype i = args.indexOf(QStringLiteral("--linger")); i >= 0 && i + 1 < args.size()) {
        linger = args[i + 1].toInt();
        args.remove(i, 2);
    }
    const int files = args.size() > 0 ? std::max(1, args[0].toInt()) : 2;
    const double seconds = args.size() > 1 ? std::max(1.0, args[1].toDouble()) : 20.0;
    const QStringList size = (args.size() > 2 ? args[2] : QStringLiteral("640x360")).split(QLatin1Char('x'));

    InitAppParams(AppParams);
    AppParams.ffmpeg = test::FFmpegPath();
    AppParams.FileAnalysis = faNone;
    AppParams.ScrollProgressToBottom = true;
    LocateMediaInfoDll(AppParams);
    if (AppParams.ffmpeg.isEmpty()) {
        std::fprintf(stderr, "needs ffmpeg on PATH\n");
        return 1;
    }
    QTemporaryDir tmp;
    AppParams.IniName = tmp.filePath(QStringLiteral("corvana.ini"));
    const QString clip = tmp.filePath(QStringLiteral("clip.mp4"));
    if (!test::MakeClip(
            clip, {QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-c:a"), QStringLiteral("aac")},
            seconds, size.value(0).toInt(), size.value(1).toInt())) {
        std::fprintf(stderr, "ffmpeg cannot make the clip\n");
        return 1;
    }

    THost host;
    host.Window.setWindowTitle(QStringLiteral("Corvana 1.5  [64-bit]"));
    host.Window.resize(934, 712);
    host.Window.show();
    for (int i = 0; i < files; ++i) {
        const QString f = tmp.filePath(QStringLiteral("clip %1.mp4").arg(i + 1));
        QFile::copy(clip, f);
        host.List.AddToList(f);
    }
    if (fail) {
        const QString bad = tmp.filePath(QStringLiteral("broken.mp4"));
        QFile b(bad);
        if (b.open(QIODevice::WriteOnly))
            b.write("this is no video");
        b.close();
        host.List.AddToList(bad);
    }
    TConversion conv(host);
    conv.SetOptions(TBatchOptions{150, {}});
    conv.ProgressWindow().findChild<QCheckBox*>(QStringLiteral("chCloseAfterConversion"))->setChecked(false);
    if (qEnvironmentVariableIsSet("BENCH_MINIMUM_SIZE")) {
        conv.ProgressWindow().resize(conv.ProgressWindow().minimumSize());
        conv.ErrorsWindow().resize(conv.ErrorsWindow().minimumSize());
    }

    std::printf("%d clip(s) of %.0f s (%s, 25 fps, MPEG-4/AAC) to AVI with the default settings\n", files, seconds,
                qPrintable(size.join(QLatin1Char('x'))));
    std::printf("%-10s %8s %10s %13s %12s %9s %10s %7s\n", "run", "seconds", "own CPU %", "while FFmpeg %",
                "max stall ms", ">50 ms", "refreshes", "resets");
    for (const QString& params : {QString(), QStringLiteral("-v debug")}) {
        const TFigures f = Convert(host, conv, params);
        std::printf("%-10s %8.1f %10.2f %13.2f %12lld %9d %10d %7d\n", params.isEmpty() ? "plain" : "-v debug",
                    f.Seconds, f.CpuPercent, f.RunCpuPercent, f.MaxStallMs, f.Over50, f.Refreshes, f.PaneResets);
        std::fflush(stdout);
    }
    if (linger > 0) {
        QTimer::singleShot(linger * 1000, &app, &QCoreApplication::quit);
        app.exec();
    }
    return 0;
}
