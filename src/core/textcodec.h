#pragma once
/// Decoding of the program's text files: byte-order marks first, then UTF-8 when valid, else Windows-1252.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace crvn {

enum class TextEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Windows1252 };

struct DecodedText
{
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
};

/// Decodes bytes by byte-order mark; without one, valid UTF-8 stays UTF-8, anything else is Windows-1252.
DecodedText DecodeText(const QByteArray& bytes);
/// Decodes bytes that carry no byte-order mark as the program's "ANSI" code page (UTF-8 when valid).
QString DecodeAnsi(const QByteArray& bytes);
/// Encodes text in the given encoding, with its byte-order mark where it has one.
QByteArray EncodeText(const QString& text, TextEncoding encoding);
/// Windows-1252 without a BOM.
QString DecodeWindows1252(const QByteArray& bytes);
bool IsValidUtf8(const QByteArray& bytes);
/// Bytes as UTF-8 text with every byte that is no part of a valid sequence written as "\xHH" (a file name of
/// an old archive, shown to the user).
QString EscapeInvalidUtf8(const QByteArray& bytes);

/// Splits text into lines at CR LF, LF or CR. A final line break does not add an empty line.
QStringList SplitLines(const QString& text);

/// Makes the C library's character type UTF-8 when the environment's locale is not (e.g. LANG=C), so that
/// libraries taking wide-character file names (MediaInfo) can open non-ASCII paths. Qt already assumes UTF-8.
void EnsureUtf8CType();

/// Reads a whole text file with DecodeText; throws std::system_error when it cannot be read.
DecodedText ReadTextFile(const QString& path);

/// Writes lines as UTF-8 without a byte-order mark, each ended by eol, replacing the file atomically.
/// Throws std::system_error when it cannot be written.
void WriteLinesFile(const QString& fileName, const QStringList& lines, QStringView eol = u"\r\n");

} // namespace crvn
