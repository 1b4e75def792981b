/*
 * Converts the program's text files between bytes and strings. DecodeText picks the encoding by
 * byte-order mark, then by UTF-8 validity, and falls back to Windows-1252. EncodeText writes each
 * of those encodings with its own mark. ReadTextFile and WriteLinesFile wrap these around file
 * access and report failures as std::system_error. The remaining helpers split lines, escape
 * broken UTF-8 for display and adjust the C library's character-type locale.
 */
#include "core/textcodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <system_error>

namespace crvn {

namespace {
[[noreturn]] void ThrowWriteError(const QString& path, const QString& detail)
{
    throw std::system_error(std::make_error_code(std::errc::io_error),
                            QStringLiteral("Cannot write file \"%1\": %2").arg(path, detail).toStdString());
}

// 0x80..0x9F of Windows-1252; the rest of the page is Latin-1. Undefined bytes map to themselves.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
} // namespace

bool IsValidUtf8(const QByteArray& bytes)
{
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString s = dec.decode(bytes);
    return !dec.hasError();
}

QString EscapeInvalidUtf8(const QByteArray& bytes)
{
    QString out;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // Takes the sequence length from the lead byte's high bits: 0xxxxxxx gives 1, 110xxxxx 2,
        // 1110xxxx 3 and 11110xxx 4, while a continuation or other byte gives 0 and is escaped.
        // E.g. bytes 41 C3 A9 FF become "Aé\xFF".
        const qsizetype len = lead < 0x80           ? 1
                              : (lead >> 5) == 0x6  ? 2
                              : (lead >> 4) == 0xE  ? 3
                              : (lead >> 3) == 0x1E ? 4
                                                    : 0;
        const QByteArray seq = len > 0 ? bytes.mid(i, len) : QByteArray();
        // A truncated tail (seq shorter than len) or an invalid sequence such as an overlong form
        // escapes only its lead byte; the bytes after it are then examined afresh.
        if (len > 0 && seq.size() == len && IsValidUtf8(seq)) {
            out += QString::fromUtf8(seq);
            i += len;
        } else {
            out +=
                QStringLiteral("\\x") + QString::number(uint(lead), 16).toUpper().rightJustified(2, QLatin1Char('0'));
            ++i;
        }
    }
    return out;
}

QString DecodeWindows1252(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 && b <= 0x9F)
            out.append(QChar(kCp1252High[b - 0x80]));
        else
            out.append(QChar(char16_t(b)));
    }
    return out;
}

QString DecodeAnsi(const QByteArray& bytes)
{
    // Pure ASCII is valid UTF-8 and takes this branch; only text holding an invalid sequence is
    // read as Windows-1252.
    if (IsValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    return DecodeWindows1252(bytes);
}

DecodedText DecodeText(const QByteArray& bytes)
{
    DecodedText r;
    // The marks are tested before UTF-8 validity, because a UTF-8 mark is itself valid UTF-8 and
    // would otherwise stay at the front of the text.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        r.encoding = TextEncoding::Utf8Bom;
        r.text = QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    } else if (bytes.startsWith("\xFF\xFE")) {
        r.encoding = TextEncoding::Utf16LE;
        QStringDecoder dec(QStringDecoder::Utf16LE);
        r.text = dec.decode(bytes.mid(2));
    } else if (bytes.startsWith("\xFE\xFF")) {
        r.encoding = TextEncoding::Utf16BE;
        QStringDecoder dec(QStringDecoder::Utf16BE);
        r.text = dec.decode(bytes.mid(2));
    } else if (IsValidUtf8(bytes)) {
        r.encoding = TextEncoding::Utf8;
        r.text = QString::fromUtf8(bytes);
    } else {
        r.encoding = TextEncoding::Windows1252;
        r.text = DecodeWindows1252(bytes);
    }
    return r;
}

QByteArray EncodeText(const QString& text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return text.toUtf8();
    case TextEncoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case TextEncoding::Utf16LE: {
        QStringEncoder enc(QStringEncoder::Utf16LE);
        return QByteArray("\xFF\xFE") + QByteArray(enc.encode(text));
    }
    case TextEncoding::Utf16BE: {
        QStringEncoder enc(QStringEncoder::Utf16BE);
        return QByteArray("\xFE\xFF") + QByteArray(enc.encode(text));
    }
    case TextEncoding::Windows1252: {
        QByteArray out;
        out.reserve(text.size());
        for (QChar ch : text) {
            const char16_t u = ch.unicode();
            // Bytes 0x00..0x7F and 0xA0..0xFF stand for the same code points in Windows-1252. Any
            // other character is looked up in the 32-entry table, and one that is absent there,
            // such as U+4E2D, becomes "?".
            if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
                out.append(char(u));
                continue;
            }
            char mapped = '?';
            for (int i = 0; i < 32; ++i) {
                if (kCp1252High[i] == u) {
                    mapped = char(0x80 + i);
                    break;
                }
            }
            out.append(mapped);
        }
        return out;
    }
    }
    return text.toUtf8();
}

QStringList SplitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // Each CR, LF or CR LF closes the current line, and a CR LF pair is consumed as one break:
        // "a\r\n\nb" gives "a", "", "b".
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

void EnsureUtf8CType()
{
    // Adopts the environment's locale first, so a UTF-8 one is kept as it is; the fallbacks are
    // tried only when its code set is neither spelling.
    std::setlocale(LC_CTYPE, "");
    const char* cs = nl_langinfo(CODESET);
    if (cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0))
        return;
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        std::setlocale(LC_CTYPE, "en_US.UTF-8");
}

DecodedText ReadTextFile(const QString& path)
{
    // Only an existing non-regular path, such as a folder, is refused here; a missing file falls
    // through to open() and fails there with the open error.
    if (QFileInfo(path).exists() && !QFileInfo(path).isFile())
        throw std::system_error(std::make_error_code(std::errc::invalid_argument),
                                QStringLiteral("\"%1\" is not a regular file").arg(path).toStdString());
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::system_error(std::make_error_code(std::errc::io_error),
                                (QStringLiteral("Cannot open file \"%1\": %2").arg(path, f.errorString())).toStdString());
    return DecodeText(f.readAll());
}

void WriteLinesFile(const QString& fileName, const QStringList& lines, QStringView eol)
{
    QString text;
    for (const QString& l : lines) {
        text += l;
        text += eol;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file as it was.
    const QByteArray bytes = text.toUtf8();
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        ThrowWriteError(fileName, f.errorString());
    if (f.write(bytes) != bytes.size() || !f.commit())
        ThrowWriteError(fileName, f.errorString());
}

} // namespace crvn
