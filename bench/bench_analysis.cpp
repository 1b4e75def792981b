// Analysis speed per file: the quick analysis (library only) and the full analysis (FFmpeg's report, then the
// library) against the "mediainfo" and "ffprobe" programs on the same generated files, run alternately.
//
// Usage: bench_analysis [ROUNDS]   (default 10; the first round warms caches and is not counted)

#include "core/appparams.h"
#include "encoder/ffanalysis.h"
#include "media/mediainfolib.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace crvn;

namespace {

// Starts the program with stdout and stderr merged and waits up to 120 s for it to end; a start
// failure or a timeout returns false.
bool Run(const QString& exe, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(exe, args);
    if (!p.waitForStarted() || !p.waitForFinished(120000))
        return false;
    // The merged output is read and thrown away. The exit code is not checked, so a tool that
    // reports an error still counts as a normal run.
    p.readAll();
    return p.exitStatus() == QProcess::NormalExit;
}

// Takes the samples by value, so sorting leaves the caller's list as it was. An empty list gives
// 0. Example: {3, 1, 2} sorts to 1, 2, 3 and gives 2; {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5.
double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A non-numeric or non-positive argument makes atoi give 0 or less, which std::max raises to
    // 1.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    InitAppParams(AppParams);
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    const QString ffprobe = QStandardPaths::findExecutable("ffprobe");
    const QString mediainfo = QStandardPaths::findExecutable("mediainfo");
    const QString lib = LocateMediaInfoDll(AppParams);
    // Short-circuit evaluation means the library is loaded only when all three programs were
    // found.
    if (ffmpeg.isEmpty() || ffprobe.isEmpty() || mediainfo.isEmpty() || !LoadMediaInfoLibrary(lib)) {
        std::fprintf(stderr, "needs ffmpeg, ffprobe, the mediainfo program and libmediainfo\n");
        return 1;
    }

    QTemporaryDir dir;
    const QStringList files = test::MakeAnalysisFixtures(dir.path(), 2.0);
    if (files.isEmpty()) {
        std::fprintf(stderr, "cannot generate the media files\n");
        return 1;
    }

    // Methods equals the count of methods (4). The order of this enum must match the order of
    // names and of the run lambdas.
    enum { Quick, Full, MediaInfoCli, FFprobeCli, Methods };
    const char* names[Methods] = {"quick", "full", "mediainfo", "ffprobe"};
    const std::function<void(const QString&)> run[Methods] = {
        [&](const QString& f) {
            // The filled info is discarded; only the time spent reading it matters.
            TVideoFileInfo vfi;
            ReadMediaInfo(f, lib, vfi);
        },
        [&](const QString& f) { GetVideoFileInfo(f, ffmpeg); },
        [&](const QString& f) { Run(mediainfo, {f}); },
        [&](const QString& f) { Run(ffprobe, {f}); },
    };

    // times[file][method] in milliseconds; methods alternate within every round.
    std::vector<std::array<std::vector<double>, Methods>> times(files.size());
    // Round 0 is timed but not stored, so there are rounds + 1 passes and each list keeps rounds
    // samples. Example: 10 gives 11 passes and 10 samples.
    for (int r = 0; r <= rounds; ++r) {
        for (int i = 0; i < files.size(); ++i) {
            // The four methods run back to back on each file, so a slow spell on the machine
            // affects all of them in the same round.
            for (int m = 0; m < Methods; ++m) {
                QElapsedTimer t;
                t.start();
                run[m](files[i]);
                if (r > 0)
                    times[i][m].push_back(t.nsecsElapsed() / 1e6);
            }
        }
    }

    std::printf("Median time per file in ms over %d rounds\n\n", rounds);
    std::printf("%-20s %9s %9s %10s %9s %12s %12s\n", "file", names[0], names[1], names[2], names[3], "quick/mi",
                "full/(mi+ff)");
    double sum[Methods] = {};
    for (int i = 0; i < files.size(); ++i) {
        double med[Methods];
        for (int m = 0; m < Methods; ++m)
            sum[m] += med[m] = Median(times[i][m]);
        // Full analysis is compared with running both programs, because it uses FFmpeg and the
        // library together.
        std::printf("%-20s %9.2f %9.2f %10.2f %9.2f %12.3f %12.3f\n", qPrintable(QFileInfo(files[i]).fileName()),
                    med[Quick], med[Full], med[MediaInfoCli], med[FFprobeCli], med[Quick] / med[MediaInfoCli],
                    med[Full] / (med[MediaInfoCli] + med[FFprobeCli]));
    }
    // The mean row divides summed medians by the file count. Its ratios are ratios of totals, not
    // means of the per-file ratios.
    const double n = files.size();
    std::printf("%-20s %9.2f %9.2f %10.2f %9.2f %12.3f %12.3f\n", "mean", sum[Quick] / n, sum[Full] / n,
                sum[MediaInfoCli] / n, sum[FFprobeCli] / n, sum[Quick] / sum[MediaInfoCli],
                sum[Full] / (sum[MediaInfoCli] + sum[FFprobeCli]));
    // Judged on the totals. Example: 40 ms quick against 100 ms mediainfo gives 0.4, so the goal
    // is met.
    std::printf("\nGoal: quick analysis at most 0.5 x the mediainfo program per file: %s\n",
                sum[Quick] / sum[MediaInfoCli] <= 0.5 ? "met" : "NOT met");
    return 0;
}
