/*
 * Builds the list of language files found in one folder. For each matching file it reads one
 * configured key through IniFile and adds an item holding the file path and names taken from the
 * file. SectionWithDisplayName and DisplayNameID must be set before AddIniFilesFromDir runs, as
 * PrepareLangIniList does. The lookups scan items in insertion order and return pointers into the
 * vector, which stay valid only until the list grows or is rebuilt.
 */
#include "lang/langinilist.h"

#include "core/appparams.h"
#include "core/inifile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace crvn {

// The one list for the whole program; PrepareLangIniList replaces all of its contents.
TLangIniList LangIniList;

namespace {

bool SameName(const QString& a, const QString& b)
{
    // Both sides are trimmed and upper-cased, so " german " matches "GERMAN".
    return a.trimmed().toUpper() == b.trimmed().toUpper();
}

} // namespace

TLangIniListItem& TLangIniList::Add()
{
    // emplace_back may reallocate, which invalidates pointers that lookups returned earlier.
    return m_items.emplace_back();
}

void TLangIniList::AddIniFilesFromDir(const QString& dir, const QString& ext)
{
    const QDir d(dir);
    if (dir.isEmpty() || !d.exists())
        return;
    // "ini" and ".ini" both give the pattern "*.ini".
    const QString pattern = QStringLiteral("*.") + (ext.startsWith(QLatin1Char('.')) ? ext.mid(1) : ext);
    QStringList names = d.entryList({pattern}, QDir::Files | QDir::Readable, QDir::NoSort);
    // Directory order differs between file systems; users expect the same order everywhere.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        // Names equal without regard to case fall back to a case-sensitive compare, so the order
        // is total: "A.ini" comes before "a.ini".
        return c != 0 ? c < 0 : a < b;
    });
    for (const QString& name : names) {
        const QString path = d.filePath(name);
        const IniFile ini(path);
        const QString display = ini.ReadString(SectionWithDisplayName, DisplayNameID);
        // A file whose display-name key is missing or empty gets no item.
        if (display.isEmpty())
            continue;
        TLangIniListItem& item = Add();
        item.FileName = path;
        item.DisplayName = display;
        item.LangName_InEnglish = ini.ReadString(SectionWithDisplayName, QStringLiteral("LangName_InEnglish"));
        item.LangName_Native = ini.ReadString(SectionWithDisplayName, QStringLiteral("LangName_Native"));
    }
}

const TLangIniListItem* TLangIniList::GetItemByNativeName(const QString& nativeName) const
{
    for (const TLangIniListItem& item : m_items)
        if (SameName(item.LangName_Native, nativeName))
            return &item;
    return nullptr;
}

const TLangIniListItem* TLangIniList::GetItemByShortFileName(const QString& shortFileName) const
{
    for (const TLangIniListItem& item : m_items)
        if (SameName(QFileInfo(item.FileName).fileName(), shortFileName))
            return &item;
    return nullptr;
}

int TLangIniList::IndexOf(const TLangIniListItem* item) const
{
    // The range check makes any pointer that is not into this vector, not only nullptr, give -1.
    if (!item || m_items.empty() || item < m_items.data() || item >= m_items.data() + m_items.size())
        return -1;
    return int(item - m_items.data());
}

void PrepareLangIniList()
{
    // Assigning a fresh list drops the old items, so pointers taken from it before this call no
    // longer refer to items.
    LangIniList = TLangIniList{};
    LangIniList.SectionWithDisplayName = QStringLiteral("INFO");
    LangIniList.DisplayNameID = QStringLiteral("LangName_InEnglish");
    LangIniList.AddIniFilesFromDir(AppParams.LangDir, QStringLiteral("ini"));
}

} // namespace crvn
