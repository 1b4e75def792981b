// A batch of five generated clips converted by `corvana-cli convert` and by a plain shell loop of the same
// FFmpeg commands, alternately; prints the wall times and their ratio (goal: at most 1.03).
// Usage: bench_convert [ROUNDS] [SECONDS_PER_CLIP] [WIDTHxHEIGHT]

#include "core/appparams.h"
#include "encoder/builder.h"
#include "encoder/encodersettings.h"
#include "batch/exportscript.h"
#include "encoder/ffanalysis.h"

#include "clibench.h"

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

// The number of clips generated, converted each round, and used in the per-file overhead divisor.
constexpr int Clips = 5;

// Without an output string, the merged output goes to the null device. With one, the output is
// read after the process ends. There is no finish timeout. Success needs both a normal exit and
// exit code 0.
bool Run(const QString& exe, const QStringList& args, QString* output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!output)
        p.setStandardOutputFile(QProcess::nullDevice());
    p.start(exe, args);
    if (!p.waitForStarted(10000) || !p.waitForFinished(-1))
        return false;
    if (output)
        *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Runs before each timed conversion so neither side starts with outputs from the run before it.
// Removing a file that does not exist just fails quietly.
void RemoveOutputs(const QStringList& outputs)
{
    for (const QString& o : outputs)
        QFile::remove(o);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;
    const QString size = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("1280x720");
    QString ffmpeg, cli;
    if (!bench::FindCliTools(ffmpeg, cli))
        return 1;
    QTemporaryDir tmp;
    QStringList inputs;
    QStringList outputs;
    // Each clip gets its own tone, 300 + 100 * i Hz: clip 1 is 300 Hz and clip 5 is 700 Hz.
    for (int i = 0; i < Clips; ++i) {
        const QString in = tmp.filePath(QStringLiteral("clip %1.mp4").arg(i + 1));
        if (!Run(ffmpeg, {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                          QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                          QStringLiteral("testsrc2=size=%1:rate=25:duration=%2").arg(size).arg(seconds),
                          QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                          QStringLiteral("sine=frequency=%1:duration=%2").arg(300 + 100 * i).arg(seconds),
                          QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-q:v"), QStringLiteral("3"),
                          QStringLiteral("-c:a"), QStringLiteral("aac"), in})) {
            std::fprintf(stderr, "ffmpeg cannot make the clips\n");
            return 1;
        }
        inputs << in;
        // The shell loop's ${f%.mp4}.avi yields these names. Example: "clip 1.mp4" becomes "clip
        // 1.avi".
        outputs << tmp.filePath(QStringLiteral("clip %1.avi").arg(i + 1));
    }

    // The same commands the program runs, with the default settings; the clips are alike, so one analysis
    // gives every file's arguments.
    EncoderSettings es;
    SetDefaultParams(es);
    // Only the first clip is analysed; its result builds the argument groups used for every file.
    const TCommandGroups groups = BuildCommandGroups(es, GetVideoFileInfo(inputs[0], ffmpeg));
    // /IN and /OUT are placeholders that the loop below swaps for shell variables.
    QStringList args = CommandArguments(groups, QStringLiteral("/IN"), QStringLiteral("/OUT"));
    QString words;
    // Each argument gets a leading space. The placeholders become double-quoted $f and its .avi
    // name, and every other word is shell-quoted as it stands.
    for (const QString& a : args)
        words += QLatin1Char(' ') + (a == QLatin1String("/IN")    ? QStringLiteral("\"$f\"")
                                     : a == QLatin1String("/OUT") ? QStringLiteral("\"${f%.mp4}.avi\"")
                                                                  : ShellQuote(a));
    const QString loop = tmp.filePath(QStringLiteral("loop.sh"));
    QFile script(loop);
    if (!script.open(QIODevice::WriteOnly))
        return 1;
    // The glob takes every .mp4 in the temporary folder. Only the clips carry that extension
    // there; loop.sh and defaults.ini do not. FFmpeg's stdin is /dev/null and all its output is
    // discarded.
    script.write(QStringLiteral("for f in %1/*.mp4; do\n  %2%3 </dev/null >/dev/null 2>&1\ndone\n")
                     .arg(ShellQuote(tmp.path()), ShellQuote(ffmpeg), words)
                     .toUtf8());
    script.close();
    const QString profile = tmp.filePath(QStringLiteral("defaults.ini"));
    QFile prof(profile);
    if (!prof.open(QIODevice::WriteOnly))
        return 1;
    // The profile holds only an [AVI] section header with CRLF line ends and no keys. It is passed
    // to the CLI with --profile.
    prof.write("[AVI]\r\n");
    prof.close();

    std::printf("%d clips of %d s (%s, 25 fps), default settings (%s / %s), %d rounds\n", Clips, seconds,
                qPrintable(size), qPrintable(groups.VC), qPrintable(groups.AC), rounds);
    double cliTotal = 0;
    double loopTotal = 0;
    // Within a round the CLI always runs first and the shell loop second.
    for (int r = 0; r < rounds; ++r) {
        RemoveOutputs(outputs);
        QElapsedTimer t;
        t.start();
        if (!Run(cli, QStringList{QStringLiteral("--ffmpeg"), ffmpeg, QStringLiteral("convert"),
                                  QStringLiteral("--profile"), profile} +
                          inputs)) {
            std::fprintf(stderr, "corvana-cli convert failed\n");
            return 1;
        }
        const double c = t.nsecsElapsed() / 1e9;
        RemoveOutputs(outputs);
        t.restart();
        if (!Run(QStringLiteral("sh"), {loop})) {
            std::fprintf(stderr, "the shell loop failed\n");
            return 1;
        }
        const double l = t.nsecsElapsed() / 1e9;
        // Checked only after the shell loop. QFileInfo gives size 0 for a missing file too, so
        // missing and empty outputs are both reported, but neither stops the benchmark.
        for (const QString& o : outputs)
            if (QFileInfo(o).size() == 0)
                std::fprintf(stderr, "missing output %s\n", qPrintable(o));
        cliTotal += c;
        loopTotal += l;
        std::printf("round %d: corvana-cli %.3f s, shell loop %.3f s, ratio %.3f\n", r + 1, c, l, c / l);
    }
    std::printf("total: corvana-cli %.3f s, shell loop %.3f s, ratio %.3f (goal: at most 1.03)\n", cliTotal, loopTotal,
                cliTotal / loopTotal);
    // Example: 3 rounds with totals of 31.5 s and 30.0 s give 1500 ms / 15 = 100 ms per file. The
    // result is negative if the loop was slower.
    std::printf("overhead per file: %.0f ms (the analysis run of each file and the program's start)\n",
                (cliTotal - loopTotal) * 1000 / (rounds * Clips));
    return 0;
}
