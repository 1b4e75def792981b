#pragma once
/// INI reader and writer shared by settings, profiles, language, description and version files.
///
/// Lines are trimmed; ";" starts a comment; "[name]" opens a section; a key and its value are split at the
/// first "="; section and key names match without regard to case (the first occurrence wins). Writing
/// changes or adds single keys and leaves every other line exactly as it was; saving is atomic.

#include "core/textcodec.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace crvn {

class IniFile
{
public:
    IniFile() = default;
    /// Reads the file when it exists; a missing or unreadable file gives an empty INI bound to that name.
    explicit IniFile(const QString& fileName);
    /// Parses text that is already decoded (no file behind it).
    static IniFile FromText(const QString& text);

    const QString& fileName() const { return m_fileName; }
    /// True when the file existed and was read.
    bool loaded() const { return m_loaded; }

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    /// Section names in file order (first spelling of each).
    QStringList Sections() const;
    /// Key names of a section in file order (first spelling of each).
    QStringList Keys(const QString& section) const;

    QString ReadString(const QString& section, const QString& key, const QString& def = {}) const;
    /// Decimal (optionally "$" or "0x" hexadecimal) integer; missing or non-numeric gives def.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    /// Any non-zero integer is true; missing or non-numeric gives def.
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    /// A value holding a line break would end the line and plant the rest as keys of its own: it is refused
    /// (false), the key keeps what it held, and it is listed in RefusedKeys().
    bool WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);
    void DeleteKey(const QString& section, const QString& key);
    /// "SECTION/Key" of every value WriteString refused, in the order of the writes.
    const QStringList& RefusedKeys() const { return m_refused; }

    /// Writes the file atomically (temporary file, then rename). Throws std::system_error on failure;
    /// the old file is then left as it was.
    void Save() const;
    void SaveAs(const QString& fileName) const;
    /// The whole file as it would be saved (without byte-order mark).
    QString Text() const;

    /// Parses an integer the way every reader of the program does; returns false when it is not one.
    static bool ParseInt(const QString& text, int& out);

private:
    struct Line
    {
        QString raw;
        QString eol;
    };
    void Parse(const QString& text);
    void Reindex() const;
    int FindKeyLine(const QString& section, const QString& key) const;
    static QString KeyOf(const QString& section, const QString& key);

    QString m_fileName;
    bool m_loaded = false;
    TextEncoding m_encoding = TextEncoding::Utf8;
    QString m_defaultEol = QStringLiteral("\r\n");
    std::vector<Line> m_lines;
    QStringList m_refused;

    // Lazily built indexes: "SECTION\nKEY" -> line, "SECTION" -> header line.
    mutable bool m_indexed = false;
    mutable QHash<QString, int> m_keyIndex;
    mutable QHash<QString, int> m_sectionIndex;
};

} // namespace crvn
