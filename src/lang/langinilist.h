#pragma once
/// The list of available language files: found in a folder, identified by a display name from each file.

#include <QString>
#include <vector>

namespace crvn {

struct TLangIniListItem
{
    QString FileName; ///< full path of the language file
    QString LangName_InEnglish;
    QString LangName_Native; ///< what the language selector shows
    QString DisplayName;     ///< the value named by the list's SectionWithDisplayName / DisplayNameID
};

class TLangIniList
{
public:
    QString SectionWithDisplayName;
    QString DisplayNameID;

    int Count() const { return int(m_items.size()); }
    TLangIniListItem& Add();
    /// Items in insertion order, indexed from 0.
    const TLangIniListItem& GetItem(int index) const { return m_items.at(index); }
    const TLangIniListItem& operator[](int index) const { return GetItem(index); }

    /// Adds one item per file of dir (no subfolders) whose extension is ext (with or without a leading "."),
    /// matched without regard to case, in file-name order. Files without a display name, or that cannot be
    /// read, are left out. A missing folder adds nothing.
    void AddIniFilesFromDir(const QString& dir, const QString& ext);

    /// The first item whose LangName_Native matches, ignoring case and surrounding blanks; nullptr if none.
    const TLangIniListItem* GetItemByNativeName(const QString& nativeName) const;
    /// The first item whose file name without folder matches, ignoring case and surrounding blanks.
    const TLangIniListItem* GetItemByShortFileName(const QString& shortFileName) const;
    /// Index of an item of this list; -1 for nullptr.
    int IndexOf(const TLangIniListItem* item) const;

private:
    std::vector<TLangIniListItem> m_items;
};

/// The program's list of languages, built by PrepareLangIniList at start-up.
extern TLangIniList LangIniList;

/// Rebuilds LangIniList from AppParams.LangDir: display name "LangName_InEnglish" of section "INFO".
void PrepareLangIniList();

} // namespace crvn
