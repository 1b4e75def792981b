/*
 * Test helpers that find ffmpeg and ffprobe on PATH, read and write whole files, and run a program
 * with merged output and a timeout. They also build media fixtures through ffmpeg's lavfi sources,
 * locate the fake child, count live children through /proc and hold the shared-tools search at its
 * start. Every ffmpeg call goes through RunProgram, so MakeClip and MakeAnalysisFixtures share its
 * timeout and its -1 failure code. TToolSearchGate changes PATH, the program folder and the known
 * ffmpeg for its lifetime, and its search hook and Release meet on one mutex and condition
 * variable kept in shared state.
 */
#include "testsupport.h"

#include "core/appparams.h"
#include "core/sharedtool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <unistd.h>

namespace crvn::test {

QString FFmpegPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

QString FFprobePath()
{
    return QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

int RunProgram(const QString& exe, const QStringList& args, QString* output, int timeoutMs)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(exe, args);
    if (!p.waitForStarted(10000))
        return -1;
    // Closing standard input gives the child end of input at once, so a program that reads
    // standard input does not wait on the test.
    p.closeWriteChannel();
    // On timeout the child is killed and reaped before -1 is returned, and its output is dropped.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (output)
        *output = QString::fromUtf8(p.readAll());
    // A child that dies from a signal also gives -1, the same value as a start failure or a
    // timeout.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool MakeClip(const QString& outPath, const QStringList& args, double seconds, int width, int height, bool withAudio)
{
    QStringList a{QStringLiteral("-hide_banner"),
                  QStringLiteral("-loglevel"),
                  QStringLiteral("error"),
                  QStringLiteral("-y"),
                  QStringLiteral("-f"),
                  QStringLiteral("lavfi"),
                  QStringLiteral("-i"),
                  QStringLiteral("testsrc=size=%1x%2:rate=25:duration=%3").arg(width).arg(height).arg(seconds)};
    if (withAudio)
        a << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
          << QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds);
    a << args << outPath;
    QString out;
    const int rc = RunProgram(FFmpegPath(), a, &out);
    if (rc != 0)
        qWarning("ffmpeg failed for %s: %s", qPrintable(outPath), qPrintable(out));
    return rc == 0;
}

QStringList MakeAnalysisFixtures(const QString& dir, double seconds)
{
    // Twelve mappings of the sine input's audio next to the single video stream produce the file
    // with 12 audio streams.
    QStringList twelve{"-map", "0:v"};
    for (int i = 0; i < 12; ++i)
        twelve << "-map"
               << "1:a";
    const struct
    {
        const char* name;
        QStringList args;
        int width = 320, height = 240;
    } clips[] = {
        {"h264_aac.mp4", {"-c:v", "libx264", "-c:a", "aac"}},
        {"vp8_vorbis.webm", {"-c:v", "libvpx", "-c:a", "libvorbis"}},
        {"two_languages.mkv",
         {"-map", "0:v", "-map", "1:a", "-map", "1:a", "-c:v", "libx264", "-c:a", "aac", "-metadata:s:a:0",
          "language=eng", "-metadata:s:a:1", "language=ger"}},
        {"xvid_mp3.avi", {"-c:v", "libxvid", "-c:a", "libmp3lame"}},
        {"interlaced.ts", {"-c:v", "mpeg2video", "-flags", "+ilme+ildct", "-top", "1", "-c:a", "mp2"}},
        {"audio_only.mp3", {"-map", "1:a", "-c:a", "libmp3lame"}},
        {"wide_853x480.mp4", {"-c:v", "libx264", "-an"}, 853, 480},
        {"twelve_audio.mkv", twelve + QStringList{"-c:v", "libx264", "-c:a", "aac"}},
    };
    QStringList files;
    for (const auto& c : clips) {
        const QString f = QDir(dir).filePath(QString::fromLatin1(c.name));
        // The first clip ffmpeg fails to make ends the set with an empty list, while the files
        // made before it stay on disk.
        if (!MakeClip(f, c.args, seconds, c.width, c.height))
            return {};
        files << f;
    }
    // A file named like a video whose text holds report-like words must not fool the analysis.
    const QString empty = QDir(dir).filePath(QStringLiteral("empty.mp4"));
    const QString notes = QDir(dir).filePath(QStringLiteral("notes.avi"));
    WriteBytes(empty, {});
    WriteBytes(notes, "These are notes, not a video.\nDuration: 00:10:00.00, start: 0\n");
    return files << empty << notes;
}

struct TToolSearchGate::Private
{
    QByteArray path;
    QString appDir;
    std::mutex mutex;
    std::condition_variable cv;
    bool releaseAsked = false;
    bool byItself = false;
    bool opened = false;
};

TToolSearchGate::TToolSearchGate(const QString& root) : d(std::make_shared<Private>())
{
    d->path = qgetenv("PATH");
    d->appDir = AppDir();
    qputenv("PATH", "/nonexistent");
    SetAppDirOverride(root + QStringLiteral("/bin"));
    AppParams.ffmpeg.clear();
    // The hook captures the shared pointer rather than this, so Private stays alive for a search
    // that is still parked in the hook after the gate is destroyed.
    SetSharedToolSearchHook([p = d] {
        std::unique_lock lock(p->mutex);
        p->opened = true;
        p->cv.notify_all();
        // The hook signals that it has arrived, then waits up to five seconds for Release. If that
        // time runs out it sets byItself, which later makes Release return false.
        if (!p->cv.wait_for(lock, std::chrono::seconds(5), [p] { return p->releaseAsked; }))
            p->byItself = true;
    });
}

TToolSearchGate::~TToolSearchGate()
{
    Release();
    // Release runs first, so a parked search is let go before the hook is cleared and PATH and the
    // folder are put back.
    SetSharedToolSearchHook({});
    qputenv("PATH", d->path);
    SetAppDirOverride(d->appDir);
}

bool TToolSearchGate::Release()
{
    std::unique_lock lock(d->mutex);
    d->releaseAsked = true;
    d->cv.notify_all();
    // Wait until a search has come to the gate (or half a minute).
    d->cv.wait_for(lock, std::chrono::seconds(30), [this] { return d->opened; });
    // True only when a search reached the hook and had not already timed out on its own. If no
    // search arrives within 30 seconds, this is false.
    return d->opened && !d->byItself;
}

QString FakeChildPath()
{
    const QString env = qEnvironmentVariable("CORVANA_FAKECHILD");
    if (!env.isEmpty())
        return env;
    // Without the environment variable, the fake child is looked for next to the running test
    // executable, found through the /proc/self/exe link.
    return QDir(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath()).filePath(QStringLiteral("fakechild"));
}


int LiveChildren()
{
    int n = 0;
    const QString me = QString::number(::getpid());
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString s = QString::fromLatin1(stat.readAll());
        // The command name in parentheses may itself hold spaces or ')', so parsing starts after
        // the last ')'. For example, "... ) S 1234 ..." gives f[0] = "S" (the state) and f[1] =
        // "1234" (the parent pid).
        const QStringList f = s.mid(s.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
        if (f.size() > 1 && f[1] == me && f[0] != QLatin1String("Z"))
            ++n;
    }
    return n;
}

QString ProgramFolder(const QString& dir)
{
    const QString program = dir + QStringLiteral("/program");
    if (!QDir().mkpath(program))
        qFatal("cannot create %s", qPrintable(program));
    return program;
}

} // namespace crvn::test
