/*
 * Keeps an INI file as its original lines, each with its own line ending, so a save writes back
 * untouched everything not edited, comments and spacing included. Lookups use a lazily rebuilt
 * index of each section's first head and each section/key pair's first line, uppercased, which
 * every edit invalidates by clearing m_indexed. Writes replace a key's first line in place, or add
 * it after its section's last non-empty line or in a new section at the end. Saving goes through
 * QSaveFile in the encoding read, and failures throw std::system_error.
 */
#include "core/inifile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <climits>
#include <system_error>

namespace crvn {

namespace {

// A trimmed line of at least two characters that opens with '[' and closes with ']'; "[]" is a
// head with an empty name.
bool IsSectionHead(const QString& t) { return t.size() >= 2 && t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')); }

QString SectionName(const QString& t) { return t.mid(1, t.size() - 2).trimmed(); }

// Empty lines count as comments, so every scan skips them along with lines starting with ';'.
bool IsComment(const QString& t) { return t.isEmpty() || t.startsWith(QLatin1Char(';')); }

[[noreturn]] void ThrowFileError(const QString& what, const QString& path, const QString& detail)
{
    throw std::system_error(std::make_error_code(std::errc::io_error),
                            QStringLiteral("%1 \"%2\": %3").arg(what, path, detail).toStdString());
}

} // namespace

IniFile::IniFile(const QString& fileName) : m_fileName(fileName)
{
    // Only a regular file: opening a named pipe would wait for a writer forever, a device never end.
    QFile f(fileName);
    if (!QFileInfo(fileName).isFile() || !f.open(QIODevice::ReadOnly))
        return;
    const DecodedText d = DecodeText(f.readAll());
    // A file read as Windows-1252 is saved back as UTF-8; any other encoding found is kept for
    // SaveAs.
    m_encoding = d.encoding == TextEncoding::Windows1252 ? TextEncoding::Utf8 : d.encoding;
    Parse(d.text);
    // For a missing, non-regular or unreadable file m_loaded stays false and no lines are read.
    m_loaded = true;
}

IniFile IniFile::FromText(const QString& text)
{
    IniFile ini;
    ini.Parse(text);
    return ini;
}

void IniFile::Parse(const QString& text)
{
    m_lines.clear();
    bool eolSeen = false;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        // Example: "a\r\nb\nc" gives "a" with "\r\n", "b" with "\n" and "c" with no ending, and
        // "\r\n" becomes the ending of added lines.
        QString eol(c);
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            eol = QStringLiteral("\r\n");
        m_lines.push_back({text.mid(start, i - start), eol});
        if (!eolSeen) {
            m_defaultEol = eol;
            eolSeen = true;
        }
        // Steps over the '\n' of a "\r\n" pair so it is not taken for an empty line of its own.
        i += eol.size() - 1;
        start = i + 1;
    }
    // A last line without a break keeps an empty ending, so Text() returns the parsed text
    // character for character.
    if (start < n)
        m_lines.push_back({text.mid(start), QString()});
    m_indexed = false;
}

QString IniFile::KeyOf(const QString& section, const QString& key)
{
    return section.trimmed().toUpper() + QLatin1Char('\n') + key.trimmed().toUpper();
}

void IniFile::Reindex() const
{
    if (m_indexed)
        return;
    m_keyIndex.clear();
    m_sectionIndex.clear();
    QString section;
    bool inSection = false;
    for (int i = 0; i < int(m_lines.size()); ++i) {
        const QString t = m_lines[i].raw.trimmed();
        if (IsComment(t))
            continue;
        if (IsSectionHead(t)) {
            section = SectionName(t).toUpper();
            inSection = true;
            // A repeated section keeps its first head for WriteString, while keys under every copy
            // are indexed, the first occurrence of a key winning.
            if (!m_sectionIndex.contains(section))
                m_sectionIndex.insert(section, i);
            continue;
        }
        // Key lines before the first section head are invisible to every lookup.
        if (!inSection)
            continue;
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString k = section + QLatin1Char('\n') + t.left(eq).trimmed().toUpper();
        if (!m_keyIndex.contains(k))
            m_keyIndex.insert(k, i);
    }
    m_indexed = true;
}

int IniFile::FindKeyLine(const QString& section, const QString& key) const
{
    Reindex();
    return m_keyIndex.value(KeyOf(section, key), -1);
}

bool IniFile::SectionExists(const QString& section) const
{
    Reindex();
    return m_sectionIndex.contains(section.trimmed().toUpper());
}

bool IniFile::ValueExists(const QString& section, const QString& key) const
{
    return FindKeyLine(section, key) >= 0;
}

QStringList IniFile::Sections() const
{
    QStringList out;
    QStringList seen;
    for (const Line& l : m_lines) {
        const QString t = l.raw.trimmed();
        if (!IsComment(t) && IsSectionHead(t)) {
            const QString name = SectionName(t);
            if (!seen.contains(name.toUpper())) {
                seen << name.toUpper();
                out << name;
            }
        }
    }
    return out;
}

QStringList IniFile::Keys(const QString& section) const
{
    const QString want = section.trimmed().toUpper();
    QStringList out;
    QStringList seen;
    bool in = false;
    for (const Line& l : m_lines) {
        const QString t = l.raw.trimmed();
        if (IsComment(t))
            continue;
        if (IsSectionHead(t)) {
            in = SectionName(t).toUpper() == want;
            continue;
        }
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        if (!in || eq < 0)
            continue;
        const QString k = t.left(eq).trimmed();
        if (!seen.contains(k.toUpper())) {
            seen << k.toUpper();
            out << k;
        }
    }
    return out;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const int i = FindKeyLine(section, key);
    if (i < 0)
        return def;
    const QString t = m_lines[i].raw.trimmed();
    // Everything after the first '=' is the value, so "a=b=c" reads "b=c" for key "a".
    return t.mid(t.indexOf(QLatin1Char('=')) + 1).trimmed();
}

bool IniFile::ParseInt(const QString& text, int& out)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    qlonglong v = 0;
    QString body = t;
    bool neg = false;
    if (body.startsWith(QLatin1Char('-')) || body.startsWith(QLatin1Char('+'))) {
        neg = body.startsWith(QLatin1Char('-'));
        body = body.mid(1);
    }
    // Accepts decimal and "$" or "0x" hexadecimal after one optional sign; "-$10" gives -16, and
    // any other start leaves ok false.
    if (body.startsWith(QLatin1Char('$')))
        v = body.mid(1).toLongLong(&ok, 16);
    else if (body.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = body.mid(2).toLongLong(&ok, 16);
    else if (!body.isEmpty() && body.at(0).isDigit())
        v = body.toLongLong(&ok, 10);
    // "-$-8000000000000000" reads the lowest value after the prefix; negating it again would overflow.
    if (!ok || (neg && v == LLONG_MIN))
        return false;
    if (neg)
        v = -v;
    // Values beyond int fail instead of wrapping: "$80000000" is 2147483648 and returns false.
    if (v < INT_MIN || v > INT_MAX)
        return false;
    out = int(v);
    return true;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    if (!ValueExists(section, key))
        return def;
    int v = 0;
    // An existing key whose value does not parse, such as "yes", also yields def.
    return ParseInt(ReadString(section, key), v) ? v : def;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    // Any non-zero integer reads as true.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    // A line break would split the entry into separate lines; the refused write is recorded as
    // "section/key" in m_refused and changes nothing.
    if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))) {
        m_refused << section.trimmed() + QLatin1Char('/') + key.trimmed();
        return false;
    }
    const QString line = key.trimmed() + QLatin1Char('=') + value;
    const int at = FindKeyLine(section, key);
    if (at >= 0) {
        // The line takes the caller's trimmed spelling of the key and keeps its old ending.
        m_lines[at].raw = line;
        return true;
    }
    Reindex();
    const int head = m_sectionIndex.value(section.trimmed().toUpper(), -1);
    if (head < 0) {
        // New section at the end, separated by an empty line from what is there.
        if (!m_lines.empty() && m_lines.back().eol.isEmpty())
            m_lines.back().eol = m_defaultEol;
        if (!m_lines.empty() && !m_lines.back().raw.trimmed().isEmpty())
            m_lines.push_back({QString(), m_defaultEol});
        m_lines.push_back({QLatin1Char('[') + section.trimmed() + QLatin1Char(']'), m_defaultEol});
        m_lines.push_back({line, m_defaultEol});
        m_indexed = false;
        return true;
    }
    // After the last non-empty line of the section (before blank lines that separate the next one).
    int last = head;
    for (int i = head + 1; i < int(m_lines.size()); ++i) {
        const QString t = m_lines[i].raw.trimmed();
        if (IsSectionHead(t) && !t.startsWith(QLatin1Char(';')))
            break;
        if (!t.isEmpty())
            last = i;
    }
    if (m_lines[last].eol.isEmpty())
        m_lines[last].eol = m_defaultEol;
    m_lines.insert(m_lines.begin() + last + 1, Line{line, m_defaultEol});
    m_indexed = false;
    return true;
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::DeleteKey(const QString& section, const QString& key)
{
    const int at = FindKeyLine(section, key);
    if (at < 0)
        return;
    // Only the first line of the key goes; a later duplicate stays and the next read finds it.
    m_lines.erase(m_lines.begin() + at);
    m_indexed = false;
}

QString IniFile::Text() const
{
    QString out;
    for (const Line& l : m_lines)
        out += l.raw + l.eol;
    return out;
}

void IniFile::Save() const
{
    SaveAs(m_fileName);
}

void IniFile::SaveAs(const QString& fileName) const
{
    // An object made by FromText has no file name, so Save() on it throws here.
    if (fileName.isEmpty())
        ThrowFileError(QStringLiteral("Cannot save"), fileName, QStringLiteral("no file name"));
    // A file the user made read-only stays as it is (checked by mode bits, so it holds for root too).
    const QFileInfo target(fileName);
    // QSaveFile replaces the file by renaming a temporary one, which the file's own mode bits do
    // not stop, hence this check first.
    if (target.exists() && !(QFile::permissions(fileName) & QFileDevice::WriteOwner))
        ThrowFileError(QStringLiteral("Cannot write file"), fileName, QStringLiteral("the file is read-only"));
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        ThrowFileError(QStringLiteral("Cannot create file"), fileName, f.errorString());
    const QByteArray bytes = EncodeText(Text(), m_encoding);
    if (f.write(bytes) != bytes.size())
        ThrowFileError(QStringLiteral("Cannot write file"), fileName, f.errorString());
    // Nothing reaches fileName before commit succeeds; a throw before it leaves the old file
    // whole.
    if (!f.commit())
        ThrowFileError(QStringLiteral("Cannot write file"), fileName, f.errorString());
}

} // namespace crvn
