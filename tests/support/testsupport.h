#pragma once
// Helpers shared by the test executables.

#include "core/notifier.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace crvn::test {

/// The real ffmpeg / ffprobe used by tests (found on PATH).
QString FFmpegPath();
QString FFprobePath();

/// Writes bytes to a file, creating folders; fails the calling test through qFatal when it cannot.
void WriteBytes(const QString& path, const QByteArray& bytes);
QByteArray ReadBytes(const QString& path);

/// Generates a short clip with ffmpeg's lavfi sources. `args` are the encoding arguments placed between
/// the inputs and the output (e.g. {"-c:v","libx264","-c:a","aac"}). Inputs: a test pattern of the given
/// size and seconds at 25 fps and, when withAudio, a sine tone. Returns false when ffmpeg fails.
bool MakeClip(const QString& outPath, const QStringList& args, double seconds = 1.0, int width = 320, int height = 240,
              bool withAudio = true);

/// Runs a program and returns its exit code (-1 when it could not start); stdout+stderr in *output.
int RunProgram(const QString& exe, const QStringList& args, QString* output = nullptr, int timeoutMs = 120000);

/// Generates the analysis fixture set in dir (clips of the given length plus an empty "empty.mp4" and a text
/// file "notes.avi"): H.264/AAC MP4, VP8/Vorbis WebM, MKV with two audio languages, Xvid/MP3 AVI, interlaced
/// MPEG-2 TS, MP3, an 853 x 480 MP4 and an MKV with 12 audio streams. Returns the files, or nothing on failure.
QStringList MakeAnalysisFixtures(const QString& dir, double seconds);

/// A program folder of its own below dir: the shared-tools search looks through the program folder's parent,
/// which must hold only this test's files (not every other test's temporary folders in /tmp).
QString ProgramFolder(const QString& dir);

/// The path of the fake child program the runner tests start.
QString FakeChildPath();

/// Holds the search for a shared FFmpeg where it begins. For its life the program's folder is "<root>/bin",
/// FFmpeg is neither known nor on PATH, and the shared-tools search waits at its start until Release(). Without a
/// release it lets waiters go after a few seconds by itself. Shows that a search does not run on the window
/// thread.
class TToolSearchGate
{
public:
    explicit TToolSearchGate(const QString& root);
    ~TToolSearchGate();
    /// Lets the waiting search go on. False when it had to be let go by itself (its caller waited for it), or
    /// when nobody came to the gate.
    bool Release();

private:
    struct Private;
    std::shared_ptr<Private> d;
};

/// Collects what the core tells the user instead of showing or printing it.
class TQuietNotifier : public Notifier
{
public:
    void Notify(MessageKind, const QString& text) override { Messages << text; }
    QStringList Messages;
};

/// Receives what windows ask the desktop to open: QDesktopServices::setUrlHandler(scheme, &catcher, "open").
class TUrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

/// Child processes of this process that are still alive (zombies not counted).
int LiveChildren();

} // namespace crvn::test
