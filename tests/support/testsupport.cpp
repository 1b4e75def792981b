#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtGlobal>

namespace crvn::test {

QString FFmpegPath() { return QStandardPaths::findExecutable(QStringLiteral("ffmpeg")); }

QString FFprobePath() { return QStandardPaths::findExecutable(QStringLiteral("ffprobe")); }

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
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (output)
        *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool MakeClip(const QString& outPath, const QStringList& args, double seconds, int width, int height,
              bool withAudio)
{
    QStringList a{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                  QStringLiteral("-y"),           QStringLiteral("-f"),        QStringLiteral("lavfi"),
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

QString FakeChildPath()
{
    const QString env = qEnvironmentVariable("CORVANA_FAKECHILD");
    if (!env.isEmpty())
        return env;
    return QDir(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath()).filePath(QStringLiteral("fakechild"));
}

} // namespace crvn::test
