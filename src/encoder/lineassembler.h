#pragma once
/// Turns a console child's output bytes into lines: the byte rules of the console runner, free of any process.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>

namespace crvn {

/// Longest line the runner keeps in one piece; longer output is cut into pieces of this size.
inline constexpr int MaxConsoleLineBytes = 20480;

/// Assembles lines from bytes fed in any number of pieces of any size; the pieces' borders never change the
/// result. Rules:
/// - CR ends a line and the next text redraws it (the emission says "replace the last line");
/// - LF starts a new line; a lone LF also ends the line, as CR LF does (CR LF ends it once);
/// - a line reaching MaxConsoleLineBytes bytes is emitted and cut; the rest goes on as a new line (a CR or
///   LF right after the cut only decides whether the next text redraws the piece or starts a new line);
/// - the text of a line ends at its first zero byte; it is read as UTF-8 (invalid bytes become U+FFFD);
/// - Finish emits what is left (an empty line when nothing is, which then never replaces a line).
/// Emission order is the order of the bytes. Not thread-safe; one instance per stream.
class TLineAssembler
{
public:
    /// Receives each emitted line: its text, and whether it is a new line (false: it replaces the last
    /// one; a receiver holding no line yet takes it as a new one).
    using Emitter = std::function<void(const QString& text, bool newLine)>;

    explicit TLineAssembler(Emitter emitter);

    /// Feeds the next bytes of the stream. Emits every line they complete, in order.
    void Feed(const char* data, std::size_t size);
    /// Ends the stream: emits the last line. Feeding after Finish starts a new line.
    void Finish();

private:
    void Emit();

    Emitter m_emit;
    QByteArray m_buf;
    bool m_newLine = true;
    bool m_afterCR = false;
    bool m_afterCut = false;
};

/// The list the runner builds from a whole stream fed in pieces of `chunk` bytes (0: one piece), as
/// TConsoleRunner::Run does: each emission appended, or replacing the last entry when it redraws.
QStringList AssembleConsoleLines(const QByteArray& bytes, std::size_t chunk = 0);

/// Applies one emission to a runner's line list (appends, or replaces the last entry when it redraws).
void ApplyConsoleLine(QStringList& lines, const QString& text, bool newLine);

} // namespace crvn
