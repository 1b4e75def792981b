// One refresh of the progress window as a plain conversion makes it twice a second: a new progress line
// from FFmpeg read into the status line, bar, batch line, caption and the pane's last line, then painted.
// Prints the thread's CPU time per refresh, split into applying the report and painting it.
// Usage: bench_ui_progressrefresh [REFRESHES]

#include "core/appparams.h"
#include "encoder/conev.h"
#include "ui/formprogress.h"

#include "cputime.h"

#include <QApplication>
#include <QStringList>
#include <QWidget>

#include <cstdio>

using namespace crvn;

namespace {

double ThreadCpuUs()
{
    // getrusage with RUSAGE_THREAD counts only this thread's user and system time, so work by
    // other threads or processes stays out of the figures.
    return bench::CpuSeconds(RUSAGE_THREAD) * 1e6;
}

// What FFmpeg prints before its first progress line when converting a clip to AVI.
QStringList Header()
{
    QStringList lines;
    lines << QStringLiteral("Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'clip 1.mp4':")
          << QStringLiteral("  Metadata:") << QStringLiteral("    major_brand     : isom")
          << QStringLiteral("    encoder         : Lavf59.27.100") << QStringLiteral("  Duration: 00:02:00.02, start: 0.000000, bitrate: 1253 kb/s")
          << QStringLiteral("  Stream #0:0[0x1](und): Video: mpeg4 (Simple Profile) (mp4v / 0x7634706D), yuv420p, 1280x720 [SAR 1:1 DAR 16:9], 1118 kb/s, 25 fps, 25 tbr, 12800 tbn (default)")
          << QStringLiteral("  Stream #0:1[0x2](und): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, stereo, fltp, 128 kb/s (default)")
          << QStringLiteral("Stream mapping:") << QStringLiteral("  Stream #0:0 -> #0:0 (mpeg4 (native) -> mpeg4 (native))")
          << QStringLiteral("  Stream #0:1 -> #0:1 (aac (native) -> mp3 (libmp3lame))")
          << QStringLiteral("Press [q] to stop, [?] for help")
          << QStringLiteral("Output #0, avi, to 'clip 1.avi':") << QStringLiteral("  Metadata:")
          << QStringLiteral("    ISFT            : Lavf59.27.100")
          << QStringLiteral("  Stream #0:0(und): Video: mpeg4 (FMP4 / 0x34504D46), yuv420p(progressive), 1280x720 [SAR 1:1 DAR 16:9], q=2-31, 200 kb/s, 25 fps, 25 tbn (default)")
          << QStringLiteral("  Stream #0:1(und): Audio: mp3 (U[0][0][0] / 0x0055), 44100 Hz, stereo, fltp (default)");
    return lines;
}

} // namespace

int main(int argc, char** argv)
{
    // The platform must be set before QApplication is constructed. An explicit QT_QPA_PLATFORM is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The default is 400 refreshes. Smaller counts are raised to 10, which is the number of
    // warm-up refreshes left out of the totals.
    const int refreshes = argc > 1 ? std::max(10, std::atoi(argv[1])) : 400;
    InitAppParams(AppParams);
    AppParams.ScrollProgressToBottom = true;

    QWidget main;
    // A visible main window of fixed size acts as the parent and host of the progress form.
    main.resize(934, 712);
    main.show();
    TFormProgress form(&main);
    form.ShowForBatch(false, &main);
    form.SetConverting(true);
    form.SetInputFile(QStringLiteral("/home/user/Videos/holiday/clip 1.mp4"));
    form.SetOutputFileHtml(QStringLiteral("/home/user/Videos/holiday/clip 1.avi"));
    QApplication::processEvents();

    // The output starts with the header lines. The first progress line is appended and later ones
    // overwrite it, as the runner does when FFmpeg redraws its line after a CR.
    QStringList output = Header();
    TConevInput state;
    state.FileNo = 1;
    state.FilesTotal = 3;
    state.ExpectedFrames = 3000;
    state.ScrollToBottom = true;
    // The cache persists across every conev call, so lines that have not changed are not examined
    // again.
    TConevCache cache;
    const TConevTexts texts = ConevTexts();
    double parse = 0, apply = 0, paint = 0;
    for (int i = 0; i < refreshes; ++i) {
        // frame runs over 1..3000 in steps of 7, matching ExpectedFrames. For example, i = 10
        // gives frame 71, time 00:00:02.00 (71 / 25 = 2) and speed 12.1.
        const int frame = (i * 7) % 3000 + 1;
        const QString line = QStringLiteral("frame=%1 fps=%2 q=2.0 size=%3kB time=00:00:%4.00 bitrate=1234.5kbits/s speed=%5x")
                                 .arg(frame, 5).arg(300 + i % 17).arg(frame * 3, 8).arg(frame / 25 % 60, 2, 10, QLatin1Char('0'))
                                 .arg(12.0 + (i % 9) / 10.0, 0, 'f', 1);
        // t0..t1 covers replacing the line, conev, and handing its view and the batch progress to
        // the form; t1..t2 covers Flush; t2..t3 covers the event processing in which painting
        // happens.
        const double t0 = ThreadCpuUs();
        if (i == 0)
            output << line;
        else
            output.last() = line;
        const TProgressView view = conev(output, state, texts, &cache);
        form.ShowProgressView(view);
        // The last two changing values differ every refresh (60000 - i * 100 falls by 100 each
        // time), so the batch line never repeats.
        form.SetBatchProgress(TBatchProgress{1, 3, frame / 90, 60000 - i * 100, false});
        const double t1 = ThreadCpuUs();
        form.Flush();
        const double t2 = ThreadCpuUs();
        QApplication::processEvents();
        const double t3 = ThreadCpuUs();
        if (i >= 10) { // the first refreshes fill caches
            parse += t1 - t0;
            apply += t2 - t1;
            paint += t3 - t2;
        }
    }
    // n leaves out the ten warm-up refreshes, and every printed figure is a total divided by n.
    const int n = refreshes - 10;
    std::printf("%d refreshes of the progress window (%dx%d)\n", n, form.width(), form.height());
    std::printf("%-28s %10s\n", "per refresh", "CPU us");
    std::printf("%-28s %10.0f\n", "read the line (conev)", parse / n);
    std::printf("%-28s %10.0f\n", "apply to the controls", apply / n);
    std::printf("%-28s %10.0f\n", "paint", paint / n);
    std::printf("%-28s %10.0f\n", "whole", (parse + apply + paint) / n);
    return 0;
}
