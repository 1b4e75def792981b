// What running FFmpeg through the console runner costs: converts one generated 60-second clip with plain
// ffmpeg (its messages written to a file) and through RunConsole with the progress feed handling every line,
// in alternation, and prints the wall-time ratio and the CPU time this process spent per second of
// conversion; once with FFmpeg's usual output and once with -v debug (a flood of lines).
// Usage: bench_conrun [rounds] [ffmpeg]

#include "encoder/conev.h"
#include "encoder/conrun.h"

#include "cputime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <thread>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

using namespace crvn;

namespace {

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Plain ffmpeg: no pipes, nobody reading its output; its messages go to `log`.
int RunPlain(const QString& exe, const QStringList& args, const char* log = "/dev/null")
{
    std::vector<QByteArray> bytes{exe.toUtf8()};
    for (const QString& a : args)
        bytes.push_back(a.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, log, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = 0;
    const int err = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (err != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Samples, every millisecond while the runner's child runs, whether one of its threads sleeps in a write to a
// full pipe: a direct sign that FFmpeg waits for the runner. The child's id is read from another thread.
class TPipeWaitSampler
{
public:
    TPipeWaitSampler()
        : m_thread([this] {
              while (!m_stop) {
                  if (const std::uint32_t pid = RunningProcessId()) {
                      bool waiting = false;
                      const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
                      for (const QString& t : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                          QFile f(tasks.filePath(t + QStringLiteral("/wchan")));
                          if (f.open(QIODevice::ReadOnly) && f.readAll().contains("pipe_write"))
                              waiting = true;
                      }
                      ++m_samples;
                      m_waiting += waiting;
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          })
    {
    }
    ~TPipeWaitSampler()
    {
        m_stop = true;
        m_thread.join();
    }
    void Reset() { m_samples = m_waiting = 0; }
    long long Samples() const { return m_samples; }
    long long Waiting() const { return m_waiting; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<long long> m_samples{0}, m_waiting{0};
    std::thread m_thread;
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const QString ffmpeg = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStandardPaths::findExecutable("ffmpeg");
    if (ffmpeg.isEmpty()) {
        std::fprintf(stderr, "ffmpeg not found\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString in = dir.filePath("in.mp4");
    const QString out = dir.filePath("out.avi");
    std::printf("generating a 60 s clip...\n");
    std::fflush(stdout);
    if (RunPlain(ffmpeg, {"-y", "-f", "lavfi", "-i", "testsrc=size=640x360:rate=25:duration=60", "-f", "lavfi", "-i",
                          "sine=frequency=440:sample_rate=44100:duration=60", "-c:v", "libx264", "-preset", "ultrafast",
                          "-c:a", "aac", in}) != 0) {
        std::fprintf(stderr, "cannot generate the clip\n");
        return 1;
    }
    const QByteArray log = QFile::encodeName(dir.filePath("ffmpeg.log"));
    const QStringList args{"-y", "-i", in, "-c:v", "mpeg4", "-q:v", "4", "-c:a", "libmp3lame", "-b:a", "128k", out};

    TStopFlags flags;
    flags.Converting = true;
    TStopControl stop(flags);
    stop.SetFFmpegPath(ffmpeg);
    TConevInput state;
    state.FileNo = 1;
    state.FilesTotal = 1;
    state.ExpectedFrames = 1500;
    state.ScrollToBottom = true;
    QStringList output;
    long long views = 0;
    TProgressFeed feed(output, state, stop, [&](const TProgressView& v) { views += v.StatusHtml.size() > 0; });
    feed.Install();

    struct TResult
    {
        double Plain, Runner, Ratio, Best, CpuPerSec, ChildCpuRatio;
        qsizetype Lines;
        long long Samples, Waiting;
    };
    auto measure = [&](const char* title, const QStringList& args) -> TResult {
        std::printf("\n%s\n", title);
        std::vector<double> plain, runner, ratios, cpuPerSec, childCpuRatios;
        qsizetype lines = 0;
        TPipeWaitSampler sampler;
        for (int r = 0; r < rounds; ++r) {
            double child0 = bench::CpuSeconds(RUSAGE_CHILDREN);
            double t0 = Now();
            if (RunPlain(ffmpeg, args, log.constData()) != 0) {
                std::fprintf(stderr, "plain ffmpeg failed\n");
                std::exit(1);
            }
            const double tPlain = Now() - t0;
            const double childPlain = bench::CpuSeconds(RUSAGE_CHILDREN) - child0;
            child0 = bench::CpuSeconds(RUSAGE_CHILDREN);

            output.clear();
            int emitted = 0;
            const double cpu0 = bench::CpuSeconds(RUSAGE_THREAD);
            t0 = Now();
            const std::uint32_t rc =
                RunConsole(ffmpeg, args, output, [&](std::uint32_t, const QString&) { ++emitted; });
            const double tRunner = Now() - t0;
            const double cpu = bench::CpuSeconds(RUSAGE_THREAD) - cpu0;
            const double childRunner = bench::CpuSeconds(RUSAGE_CHILDREN) - child0;
            if (rc != 0) {
                std::fprintf(stderr, "ffmpeg through the runner failed: %u\n", rc);
                std::exit(1);
            }
            lines = emitted;
            plain.push_back(tPlain);
            runner.push_back(tRunner);
            ratios.push_back(tRunner / tPlain);
            cpuPerSec.push_back(cpu / tRunner);
            childCpuRatios.push_back(childRunner / childPlain);
            std::printf("round %d: plain %.3f s, runner %.3f s, ratio %.4f, parent CPU %.2f ms (%.3f %% of a core), "
                        "ffmpeg CPU %.3f s / %.3f s\n",
                        r + 1, tPlain, tRunner, tRunner / tPlain, cpu * 1000, 100 * cpu / tRunner, childPlain,
                        childRunner);
            std::fflush(stdout);
        }
        // The machine may be shared: the fastest runs are the least disturbed ones.
        const double best =
            *std::min_element(runner.begin(), runner.end()) / *std::min_element(plain.begin(), plain.end());
        return {Median(plain),
                Median(runner),
                Median(ratios),
                best,
                Median(cpuPerSec),
                Median(childCpuRatios),
                lines,
                sampler.Samples(),
                sampler.Waiting()};
    };
    auto report = [](const char* title, const TResult& r) {
        std::printf("\n%s: %lld lines handled per run\n", title, static_cast<long long>(r.Lines));
        std::printf("  median wall time: plain %.3f s, runner %.3f s\n", r.Plain, r.Runner);
        std::printf("  wall-time ratio: median of rounds %.4f, of medians %.4f, of fastest runs %.4f (goal <= 1.05)\n",
                    r.Ratio, r.Runner / r.Plain, r.Best);
        // On a loaded machine wall times scatter; FFmpeg's own CPU time shows whether the runner slows it.
        std::printf("  ffmpeg's CPU time through the runner / plain: median %.4f\n", r.ChildCpuRatio);
        std::printf("  FFmpeg waiting on the full output pipe: %lld of %lld samples (%.2f %%, goal 0)\n", r.Waiting,
                    r.Samples, r.Samples ? 100.0 * double(r.Waiting) / double(r.Samples) : 0.0);
        std::printf("  parent CPU per second of conversion: median %.2f ms = %.3f %% of one core (goal < 3 %%)\n",
                    r.CpuPerSec * 1000, r.CpuPerSec * 100);
    };

    const TResult normal = measure("conversion (FFmpeg's usual output):", args);
    // FFmpeg's debug log: thousands of lines that no filter removes must not slow the conversion down.
    const TResult noisy =
        measure("conversion with -v debug (a flood of output lines):", QStringList{"-v", "debug"} + args);
    report("usual output", normal);
    report("flood of lines", noisy);
    (void)views;
    return 0;
}
