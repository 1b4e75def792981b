#pragma once
// Helpers shared by the test executables.

#include <QByteArray>
#include <QString>
#include <QStringList>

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
bool MakeClip(const QString& outPath, const QStringList& args, double seconds = 1.0, int width = 320,
              int height = 240, bool withAudio = true);

/// Runs a program and returns its exit code (-1 when it could not start); stdout+stderr in *output.
int RunProgram(const QString& exe, const QStringList& args, QString* output = nullptr, int timeoutMs = 120000);

/// The path of the fake child program the runner tests start.
QString FakeChildPath();

} // namespace crvn::test
