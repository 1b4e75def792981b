/*
 * Chooses the language at start-up, switches it on request and calls back the windows that show
 * texts. InitLang rebuilds LangIniList and loads either the file the settings name or one picked
 * from the user's locale through LocaleLangs. SwitchLanguage finds the chosen native name in
 * LangIniList and reloads AppStrings through SetLanguage. NotifyLangChanged then calls each
 * subscriber's SetLang. Subscribers is a fixed array with one slot per TLangWindow value, so the
 * calls run in enum order.
 */
#include "lang/langswitch.h"

#include "core/appparams.h"
#include "core/inifile.h"
#include "lang/appstrings.h"
#include "lang/langinilist.h"

#include <QFileInfo>
#include <QPointer>

#include <array>
#include <iterator>

namespace crvn {

namespace {

// Maps a QLocale language to a file in the language folder; several languages may share one file.
struct TLocaleLang
{
    QLocale::Language Language;
    const char* File;
};

// The system's language identifier groups Serbian and Bosnian with Croatian, and both Norwegian written forms
// under Norwegian; the variants of Chinese and Portuguese are one language each in QLocale already.
constexpr TLocaleLang LocaleLangs[] = {
    {QLocale::Arabic, "Arabic.ini"},
    {QLocale::Bulgarian, "Bulgarian.ini"},
    {QLocale::Chinese, "Chinese_Simplified.ini"},
    {QLocale::Czech, "Czech.ini"},
    {QLocale::Danish, "Danish.ini"},
    {QLocale::German, "German.ini"},
    {QLocale::Greek, "Greek.ini"},
    {QLocale::Spanish, "Spanish.ini"},
    {QLocale::Finnish, "Finnish.ini"},
    {QLocale::French, "French.ini"},
    {QLocale::Hebrew, "Hebrew.ini"},
    {QLocale::Hungarian, "Hungarian.ini"},
    {QLocale::Icelandic, "Icelandic.ini"},
    {QLocale::Italian, "Italian.ini"},
    {QLocale::Japanese, "Japanese.ini"},
    {QLocale::Korean, "Korean.ini"},
    {QLocale::Dutch, "Dutch.ini"},
    {QLocale::NorwegianBokmal, "Norwegian.ini"},
    {QLocale::NorwegianNynorsk, "Norwegian.ini"},
    {QLocale::Polish, "Polish.ini"},
    {QLocale::Portuguese, "Portuguese_BR.ini"},
    {QLocale::Romanian, "Romanian.ini"},
    {QLocale::Russian, "Russian.ini"},
    {QLocale::Croatian, "Croatian.ini"},
    {QLocale::Serbian, "Croatian.ini"},
    {QLocale::Bosnian, "Croatian.ini"},
    {QLocale::Slovak, "Slovak.ini"},
    {QLocale::Albanian, "Albanian.ini"},
    {QLocale::Swedish, "Swedish.ini"},
    {QLocale::Thai, "Thai.ini"},
    {QLocale::Turkish, "Turkish.ini"},
    {QLocale::Ukrainian, "Ukrainian.ini"},
    {QLocale::Belarusian, "Belarusian.ini"},
    {QLocale::Slovenian, "Slovenian.ini"},
    {QLocale::Estonian, "Estonian.ini"},
    {QLocale::Latvian, "Latvian.ini"},
    {QLocale::Lithuanian, "Lithuanian.ini"},
    {QLocale::Vietnamese, "Vietnamese.ini"},
};
// Adding or removing a row means changing this count.
static_assert(std::size(LocaleLangs) == 38);

struct TSubscriber
{
    // QPointer becomes null both when no window was given and when the window is gone; Tracked
    // tells these apart.
    bool Tracked = false; // registered with a window whose destruction ends the subscription
    QPointer<QObject> Window;
    std::function<void()> SetLang;
};

// The array size follows the last enumerator, CheckUpdate. A kind placed after it needs this line
// changed.
constexpr int WindowKinds = int(TLangWindow::CheckUpdate) + 1;
std::array<TSubscriber, WindowKinds> Subscribers;

QString LangPath(const QString& name)
{
    return AppParams.LangDir + QLatin1Char('/') + name;
}

} // namespace

QString LangFileForLocale(QLocale::Language language)
{
    // The first matching row wins, so Serbian and Bosnian both give "Croatian.ini".
    for (const TLocaleLang& l : LocaleLangs)
        if (l.Language == language)
            return QLatin1String(l.File);
    return QStringLiteral("English.ini");
}

void InitLang(QLocale::Language userLanguage)
{
    PrepareLangIniList();
    // Later starts load the stored name without checking that the file exists.
    if (!FirstRun) {
        const IniFile settings(AppParams.IniName);
        AppParams.LanguageIni = settings.ReadString(QStringLiteral("MAIN"), QStringLiteral("LanguageIni"));
        AppStrings.LoadFromFile(LangPath(AppParams.LanguageIni));
        return;
    }
    const QString name = LangFileForLocale(userLanguage);
    const QString path = LangPath(name);
    // The name is stored only for an existing file, but AppStrings is asked to load the path
    // either way.
    if (QFileInfo(path).isFile())
        AppParams.LanguageIni = name;
    AppStrings.LoadFromFile(path);
}

void SetLanguage(const QString& languageIni, const QString& fileName)
{
    AppParams.LanguageIni = languageIni;
    // Resetting to English first means strings the file lacks show English, not the previous
    // language.
    AppStrings.SetEN();
    AppStrings.LoadFromFile(fileName);
}

void SetLanguage(const QString& languageIni)
{
    SetLanguage(languageIni, LangPath(languageIni));
}

void SubscribeLangChange(TLangWindow kind, QObject* window, std::function<void()> setLang)
{
    // A later call for the same kind overwrites the slot. Tracked records whether a window was
    // passed.
    Subscribers[int(kind)] = {window != nullptr, window, std::move(setLang)};
}

void UnsubscribeLangChange(TLangWindow kind)
{
    // An empty slot has no SetLang, so NotifyLangChanged skips it.
    Subscribers[int(kind)] = {};
}

void NotifyLangChanged()
{
    for (const TSubscriber& s : Subscribers) {
        if (!s.SetLang || (s.Tracked && !s.Window))
            continue;
        // A copy, so that a SetLang which re-subscribes does not destroy the function that runs.
        const std::function<void()> setLang = s.SetLang;
        setLang();
    }
}

bool SwitchLanguage(const QString& nativeName)
{
    // No match returns false before anything changes.
    const TLangIniListItem* item = LangIniList.GetItemByNativeName(nativeName);
    if (!item)
        return false;
    // The item lives in the list, which a window's SetLang could rebuild.
    const QString fileName = item->FileName;
    // If SetLanguage throws, the windows are still told, so they redraw with what AppStrings now
    // holds; then the exception goes on to the caller.
    try {
        SetLanguage(QFileInfo(fileName).fileName(), fileName);
    } catch (...) {
        NotifyLangChanged();
        throw;
    }
    NotifyLangChanged();
    return true;
}

} // namespace crvn
