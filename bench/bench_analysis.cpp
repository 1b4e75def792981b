// Analysis speed per file: the quick analysis (library only) and the full analysis (FFmpeg's report, then the
// library) against the "mediainfo" and "ffprobe" programs on the same generated files, run alternately.
//
// Usage: bench_analysis [ROUNDS]   (default 10; the first round warms caches and is not counted)

#include "core/appparams.h"
#include "media/ffanalysis.h"
#include "media/mediainfolib.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace crvn;

namespace {

struct Clip
{
    const char* name;
    QStringList args;
    QString size = QStringLiteral("320x240");
};

bool Run(const QString& exe, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(exe, args);
    if (!p.waitForStarted() || !p.waitForFinished(120000))
        return false;
    p.readAll();
    return p.exitStatus() == QProcess::NormalExit;
}

bool MakeClip(const QString& ffmpeg, const QString& out, const Clip& c)
{
    QStringList a{"-hide_banner", "-loglevel", "error", "-y",
                  "-f",           "lavfi",     "-i",    "testsrc=size=" + c.size + ":rate=25:duration=2",
                  "-f",           "lavfi",     "-i",    "sine=frequency=440:sample_rate=44100:duration=2"};
    return Run(ffmpeg, a + c.args + QStringList{out});
}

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
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    InitAppParams(AppParams);
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    const QString ffprobe = QStandardPaths::findExecutable("ffprobe");
    const QString mediainfo = QStandardPaths::findExecutable("mediainfo");
    const QString lib = LocateMediaInfoDll(AppParams);
    if (ffmpeg.isEmpty() || ffprobe.isEmpty() || mediainfo.isEmpty() || !LoadMediaInfoLibrary(lib)) {
        std::fprintf(stderr, "needs ffmpeg, ffprobe, the mediainfo program and libmediainfo\n");
        return 1;
    }

    QStringList twelve{"-map", "0:v"};
    for (int i = 0; i < 12; ++i)
        twelve << "-map"
               << "1:a";
    const std::vector<Clip> clips{
        {"h264_aac.mp4", {"-c:v", "libx264", "-c:a", "aac"}},
        {"vp8_vorbis.webm", {"-c:v", "libvpx", "-c:a", "libvorbis"}},
        {"two_languages.mkv",
         {"-map", "0:v", "-map", "1:a", "-map", "1:a", "-c:v", "libx264", "-c:a", "aac", "-metadata:s:a:0",
          "language=eng", "-metadata:s:a:1", "language=ger"}},
        {"xvid_mp3.avi", {"-c:v", "libxvid", "-c:a", "libmp3lame"}},
        {"interlaced.ts", {"-c:v", "mpeg2video", "-flags", "+ilme+ildct", "-top", "1", "-c:a", "mp2"}},
        {"audio_only.mp3", {"-map", "1:a", "-c:a", "libmp3lame"}},
        {"wide_853x480.mp4", {"-c:v", "libx264", "-an"}, "853x480"},
        {"twelve_audio.mkv", twelve + QStringList{"-c:v", "libx264", "-c:a", "aac"}},
    };
    QTemporaryDir dir;
    QStringList files;
    for (const Clip& c : clips) {
        const QString f = dir.filePath(c.name);
        if (!MakeClip(ffmpeg, f, c)) {
            std::fprintf(stderr, "cannot generate %s\n", c.name);
            return 1;
        }
        files << f;
    }
    const QString empty = dir.filePath("empty.mp4");
    QFile(empty).open(QIODevice::WriteOnly);
    const QString notes = dir.filePath("notes.avi");
    if (QFile t(notes); t.open(QIODevice::WriteOnly))
        t.write("These are notes, not a video.\n");
    files << empty << notes;

    enum { Quick, Full, MediaInfoCli, FFprobeCli, Methods };
    const char* names[Methods] = {"quick", "full", "mediainfo", "ffprobe"};
    const std::function<void(const QString&)> run[Methods] = {
        [&](const QString& f) {
            TVideoFileInfo vfi;
            ReadMediaInfo(f, lib, vfi);
        },
        [&](const QString& f) { GetVideoFileInfo(f, ffmpeg); },
        [&](const QString& f) { Run(mediainfo, {f}); },
        [&](const QString& f) { Run(ffprobe, {f}); },
    };

    // times[file][method] in milliseconds; methods alternate within every round.
    std::vector<std::array<std::vector<double>, Methods>> times(files.size());
    for (int r = 0; r <= rounds; ++r) {
        for (int i = 0; i < files.size(); ++i) {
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
        std::printf("%-20s %9.2f %9.2f %10.2f %9.2f %12.3f %12.3f\n", qPrintable(QFileInfo(files[i]).fileName()),
                    med[Quick], med[Full], med[MediaInfoCli], med[FFprobeCli], med[Quick] / med[MediaInfoCli],
                    med[Full] / (med[MediaInfoCli] + med[FFprobeCli]));
    }
    const double n = files.size();
    std::printf("%-20s %9.2f %9.2f %10.2f %9.2f %12.3f %12.3f\n", "mean", sum[Quick] / n, sum[Full] / n,
                sum[MediaInfoCli] / n, sum[FFprobeCli] / n, sum[Quick] / sum[MediaInfoCli],
                sum[Full] / (sum[MediaInfoCli] + sum[FFprobeCli]));
    std::printf("\nGoal: quick analysis at most 0.5 x the mediainfo program per file: %s\n",
                sum[Quick] / sum[MediaInfoCli] <= 0.5 ? "met" : "NOT met");
    return 0;
}
