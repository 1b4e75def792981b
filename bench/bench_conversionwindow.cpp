// A conversion through the real progress and errors windows (offscreen unless a display is chosen), once
// plain and once with "-v debug" (FFmpeg's output flood), each run twice: once to measure the program's own
// CPU time per second of conversion (FFmpeg's time not counted), once with a 10 ms timer that finds the
// longest event-loop stall. The timer is left out of the CPU runs: waking a hundred times a second costs
// about half a per cent of a core by itself here. The first run includes the windows' first showing.
// Goals: stall <= 50 ms; own CPU <= 1 % of a core plain, <= 3 % with -v debug.
// Usage: bench_conversionwindow [FILES] [SECONDS_PER_CLIP] [WIDTHxHEIGHT] [--fail] [--linger SECONDS]
//   Defaults: 3 clips of 120 s, 1280x720 (a few seconds each to convert here). --fail adds a file FFmpeg
//   cannot read (the errors window opens); --linger keeps the windows open at the end (for a screenshot).

#include "core/appparams.h"
#include "encoder/conrun.h"
#include "filelist/filelist.h"
#include "ui/conversion.h"
#include "ui/formerrors.h"
#include "ui/formprogress.h"
#include "ui/uiutil.h"

#include "cputime.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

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

struct TFigures
{
    double Seconds = 0;
    double CpuMs = 0;
    qint64 MaxStallMs = -1; ///< -1: not measured
    int Over50 = 0;
    int Refreshes = 0;
    int PaneResets = 0;
    double CpuPercent() const { return Seconds > 0 ? CpuMs / Seconds / 10.0 : 0; }
};

TFigures Convert(THost& host, TConversion& conv, const QString& params, bool probe)
{
    host.Settings.meParams = params;
    for (int r = 0; r < host.List.rowCount(); ++r) {
        const QString out = host.List.GetNgFullFileName(r).section(QLatin1Char('.'), 0, -2) + QStringLiteral(".avi");
        QFile::remove(out);
    }
    TFigures f;
    QElapsedTimer clock;
    qint64 last = -1;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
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
    const double cpu0 = bench::CpuSeconds();
    clock.start();
    if (probe)
        tick.start(10);
    QEventLoop loop;
    QObject::connect(&conv, &TConversion::Finished, &loop, &QEventLoop::quit);
    conv.Start();
    loop.exec();
    f.Seconds = clock.elapsed() / 1000.0;
    f.CpuMs = 1000.0 * (bench::CpuSeconds() - cpu0);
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
    const int files = args.size() > 0 ? std::max(1, args[0].toInt()) : 3;
    const double seconds = args.size() > 1 ? std::max(1.0, args[1].toDouble()) : 120.0;
    const QStringList size = (args.size() > 2 ? args[2] : QStringLiteral("1280x720")).split(QLatin1Char('x'));

    InitAppParams(AppParams);
    InstallWindowEventPump(); // as the window program does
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
    std::printf("%-10s %-6s %8s %9s %10s %13s %9s %10s %7s\n", "run", "timer", "seconds", "CPU ms", "own CPU %",
                "max stall ms", ">50 ms", "refreshes", "resets");
    for (const bool probe : {false, true}) {
        for (const QString& params : {QString(), QStringLiteral("-v debug")}) {
            const TFigures f = Convert(host, conv, params, probe);
            std::printf("%-10s %-6s %8.1f %9.1f %10s %13s %9s %10d %7d\n", params.isEmpty() ? "plain" : "-v debug",
                        probe ? "10 ms" : "none", f.Seconds, f.CpuMs,
                        probe ? "-" : qPrintable(QString::number(f.CpuPercent(), 'f', 2)),
                        probe ? qPrintable(QString::number(f.MaxStallMs)) : "-",
                        probe ? qPrintable(QString::number(f.Over50)) : "-", f.Refreshes, f.PaneResets);
            std::fflush(stdout);
        }
    }
    if (linger > 0) {
        QTimer::singleShot(linger * 1000, &app, &QCoreApplication::quit);
        app.exec();
    }
    return 0;
}
