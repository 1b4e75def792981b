#include "encoder/lineassembler.h"

#include <algorithm>
#include <utility>

namespace crvn {

TLineAssembler::TLineAssembler(Emitter emitter) : m_emit(std::move(emitter))
{
    m_buf.reserve(MaxConsoleLineBytes);
}

void TLineAssembler::Feed(const char* data, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '\n') {
            // FFmpeg on this platform ends lines with a lone LF; it ends the line as CR LF would.
            if (!m_afterCR && !m_afterCut)
                Emit();
            m_newLine = true;
            m_afterCR = m_afterCut = false;
        } else if (c == '\r') {
            // Right after a cut the piece is already out: CR only means the next text redraws it.
            if (m_afterCut)
                m_newLine = false;
            else
                Emit();
            m_afterCR = true;
            m_afterCut = false;
        } else {
            m_buf.append(c);
            m_afterCR = m_afterCut = false;
            if (m_buf.size() >= MaxConsoleLineBytes) {
                m_newLine = true;
                Emit();
                // The rest of an over-long line goes on as a new line, it does not overwrite the piece.
                m_newLine = true;
                m_afterCut = true;
            }
        }
    }
}

void TLineAssembler::Finish()
{
    // An empty leftover must not wipe a CR-ended last line (a stopped FFmpeg's last progress line).
    if (m_buf.isEmpty())
        m_newLine = true;
    Emit();
    m_newLine = true;
    m_afterCR = m_afterCut = false;
}

void TLineAssembler::Emit()
{
    const QString text = QString::fromUtf8(m_buf.constData(), qstrnlen(m_buf.constData(), m_buf.size()));
    const bool newLine = m_newLine;
    m_newLine = false;
    m_buf.resize(0);
    m_emit(text, newLine);
}

void ApplyConsoleLine(QStringList& lines, const QString& text, bool newLine)
{
    if (newLine || lines.isEmpty())
        lines.append(text);
    else
        lines.last() = text;
}

QStringList AssembleConsoleLines(const QByteArray& bytes, std::size_t chunk)
{
    QStringList lines;
    TLineAssembler assembler([&](const QString& text, bool newLine) { ApplyConsoleLine(lines, text, newLine); });
    const std::size_t size = static_cast<std::size_t>(bytes.size());
    const std::size_t step = chunk == 0 ? std::max<std::size_t>(size, 1) : chunk;
    for (std::size_t at = 0; at < size; at += step)
        assembler.Feed(bytes.constData() + at, std::min(step, size - at));
    assembler.Finish();
    return lines;
}

} // namespace crvn
