// Many short files: `corvana-cli convert` of generated H.264 clips against a plain shell loop of the same FFmpeg
// commands, one after the other and with --jobs 2, alternately; prints each round and the median ratios.
// Goals for ten 1-s clips: sequential at most 1.10 of the loop, --jobs 2 at most 0.75; 30-s clips at most 1.03.
// Usage: bench_shortclips [ROUNDS] [SECONDS_PER_CLIP] [CLIPS]

#include "batch/exportscript.h"
#include "core/appparams.h"
#include "encoder/builder.h"
#include "encoder/encodersettings.h"
#include "encoder/ffanalysis.h"

#include "testsupport.h"

#include "clibench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fstream>

using namespace crvn;
using namespace crvn::test;

namespace {

double Median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double LoadAverage()
{
    std::ifstream f("/proc/loadavg");
    double load = -1;
    f >> load;
    return load;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    const int clips = argc > 3 ? std::max(2, std::atoi(argv[3])) : 10;
    QString ffmpeg, cli;
    if (!bench::FindCliTools(ffmpeg, cli))
        return 1;
    QTemporaryDir tmp;
    QStringList inputs;
    QStringList outputs;
    for (int i = 0; i < clips; ++i) {
        const QString in = tmp.filePath(QStringLiteral("clip %1.mp4").arg(i + 1, 2, 10, QLatin1Char('0')));
        if (!MakeClip(
                in, {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-c:a"), QStringLiteral("aac")},
                seconds, 640, 360)) {
            std::fprintf(stderr, "ffmpeg cannot make the clips\n");
            return 1;
        }
        inputs << in;
        outputs << QFileInfo(in).path() + QLatin1Char('/') + QFileInfo(in).completeBaseName() + QStringLiteral(".avi");
    }

    // The commands the program runs with the default settings; the clips are alike, so one analysis gives
    // every file's arguments.
    EncoderSettings es;
    SetDefaultParams(es);
    const TCommandGroups groups = BuildCommandGroups(es, GetVideoFileInfo(inputs[0], ffmpeg));
    QString words;
    for (const QString& a : CommandArguments(groups, QStringLiteral("/IN"), QStringLiteral("/OUT")))
        words += QLatin1Char(' ') + (a == QLatin1String("/IN")    ? QStringLiteral("\"$f\"")
                                     : a == QLatin1String("/OUT") ? QStringLiteral("\"${f%.mp4}.avi\"")
                                                                  : ShellQuote(a));
    const QString loop = tmp.filePath(QStringLiteral("loop.sh"));
    WriteBytes(loop, QStringLiteral("for f in %1/*.mp4; do\n  %2%3 </dev/null >/dev/null 2>&1\ndone\n")
                         .arg(ShellQuote(tmp.path()), ShellQuote(ffmpeg), words)
                         .toUtf8());
    const QString profile = tmp.filePath(QStringLiteral("defaults.ini"));
    WriteBytes(profile, "[AVI]\r\n");

    const auto timed = [&](const QString& exe, const QStringList& args) {
        for (const QString& o : outputs)
            QFile::remove(o);
        QElapsedTimer t;
        t.start();
        if (RunProgram(exe, args, nullptr, 3600000) != 0) {
            std::fprintf(stderr, "%s failed\n", qPrintable(exe));
            std::exit(1);
        }
        const double s = t.nsecsElapsed() / 1e9;
        for (const QString& o : outputs)
            if (QFileInfo(o).size() == 0) {
                std::fprintf(stderr, "missing output %s\n", qPrintable(o));
                std::exit(1);
            }
        return s;
    };
    const QStringList convert = QStringList{QStringLiteral("--ffmpeg"), ffmpeg, QStringLiteral("convert"),
                                            QStringLiteral("--profile"), profile};

    std::printf("%d H.264 clips of %d s (640x360, 25 fps), default settings (%s / %s), %d rounds, load %.1f\n", clips,
                seconds, qPrintable(groups.VC), qPrintable(groups.AC), rounds, LoadAverage());
    QList<double> seqRatios;
    QList<double> jobsRatios;
    QList<double> loops;
    for (int r = 0; r < rounds; ++r) {
        const double l = timed(QStringLiteral("sh"), {loop});
        const double c = timed(cli, convert + inputs);
        const double l2 = timed(QStringLiteral("sh"), {loop});
        const double j = timed(cli, convert + QStringList{QStringLiteral("--jobs"), QStringLiteral("2")} + inputs);
        // Each run is set against the mean of the loops around it, so that a load that drifts evens out.
        const double base = (l + l2) / 2;
        seqRatios << c / base;
        jobsRatios << j / base;
        loops << base;
        std::printf("round %d: loop %.3f s, corvana-cli %.3f s (%.3f), --jobs 2 %.3f s (%.3f), load %.1f\n", r + 1,
                    base, c, c / base, j, j / base, LoadAverage());
        std::fflush(stdout);
    }
    std::printf("median: loop %.3f s; corvana-cli ratio %.3f (goal: at most %s); --jobs 2 ratio %.3f (goal: at most "
                "0.75)\n",
                Median(loops), Median(seqRatios), seconds <= 1 ? "1.10" : "1.03", Median(jobsRatios));
    return 0;
}
