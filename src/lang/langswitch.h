#pragma once
/// Choosing the language at start-up, switching it while the program runs, and telling every window.

#include <QLocale>
#include <QObject>
#include <QString>
#include <functional>

namespace crvn {

/// The language file that a user language selects on first start; "English.ini" for any language not
/// translated. Every variant of Chinese gives "Chinese_Simplified.ini", of Portuguese "Portuguese_BR.ini".
QString LangFileForLocale(QLocale::Language language);

/// Start-up language, after AppStrings holds English and FirstRun is known: rebuilds LangIniList, then loads the
/// language that the settings file names (AppParams.IniName, "LanguageIni" of "MAIN") or, on first start, the
/// file the user's language selects, storing its name in AppParams.LanguageIni only when that file exists.
void InitLang(QLocale::Language userLanguage = QLocale::system().language());

/// Sets AppParams.LanguageIni, then AppStrings.SetEN and AppStrings.LoadFromFile(fileName), so anything the file
/// lacks is English. An empty languageIni with the default path means English.
void SetLanguage(const QString& languageIni, const QString& fileName);
/// The same with the file in AppParams.LangDir.
void SetLanguage(const QString& languageIni);

/// The windows that re-apply their texts after a switch, in the order they are told.
enum class TLangWindow { Options, Main, Progress, About, Errors, FileInfo, CmdLine, ToolsInfo, CheckUpdate };

/// Registers a window's SetLang. One per window kind: a later call replaces the earlier one. When `window` is
/// given, the call is skipped once it is destroyed. The main window's SetLang also recounts its file-list footer.
void SubscribeLangChange(TLangWindow kind, QObject* window, std::function<void()> setLang);
void UnsubscribeLangChange(TLangWindow kind);
/// Calls every registered SetLang in TLangWindow order.
void NotifyLangChanged();

/// The user picked a language by its native name: looks it up in LangIniList (no match: returns false and
/// changes nothing), sets the language from the item's file and tells every window. Throws std::system_error
/// when the file cannot be read; the windows are told first, so they show the English that AppStrings then holds.
bool SwitchLanguage(const QString& nativeName);

} // namespace crvn
