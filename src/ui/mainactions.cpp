/*
 * Holds the main window's command table as constant data. Each entry pairs an action's object name
 * with a function that returns its caption in the current language, a portable shortcut text and
 * whether it is checkable. Captions are read through function pointers, so asking for one after a
 * language switch yields the new string without rebuilding the table. The three URL helpers build
 * the addresses the Help menu opens.
 */
#include "ui/mainactions.h"

#include "core/version.h"
#include "lang/appstrings.h"

namespace crvn {

namespace {

// Each macro expands to a capture-free lambda, which converts to the table's plain function
// pointer; the string tables are read only when a caption is asked for.
#define MAIN_TEXT(field) [] { return AppStrings.Main.field; }
#define FIXED_TEXT(text) [] { return QStringLiteral(text); }

} // namespace

// The array's size must equal the number of entries listed. Code that calls Caption must skip the
// entries whose caption is nullptr, and an empty shortcut text means no key.
const std::array<TMainActionDef, 38> MainActionDefs{{
    {"actConvert", MAIN_TEXT(actConvert), "Ctrl+E"},
    {"actSaveBat", MAIN_TEXT(actSaveBAT), ""},
    {"actShowCmdLine", MAIN_TEXT(actShowCmdLine), "F2"},
    {"actShowOptions", MAIN_TEXT(actShowOptions), "F12"},
    {"actStayOnTop", MAIN_TEXT(actStayOnTop), "", true},
    {"actMinimizeToTray", MAIN_TEXT(actMinimizeToTray), "Ctrl+Shift+M"},
    {"actShowHideMainWindow", MAIN_TEXT(actMinimizeToTray), ""},
    {"actExit", MAIN_TEXT(actExit), ""},
    {"actEsc", nullptr, "Esc"},
    {"actShowProgressWindow", MAIN_TEXT(actShowProgressWindow), "F8"},
    {"actShowHideFileInfo", MAIN_TEXT(actShowHideFileInfo), "F10"},
    {"actShowHideFormErrors", MAIN_TEXT(actShowHideFormErrors), "F11"},
    {"actAddFiles", MAIN_TEXT(actAddFiles), "Ctrl+O"},
    {"actAddFolder", MAIN_TEXT(actAddFolder), "Ctrl+F"},
    {"actRemoveChecked", MAIN_TEXT(actRemoveChecked), ""},
    {"actClearFileList", MAIN_TEXT(actClearFileList), ""},
    {"actCheckAll", MAIN_TEXT(actCheckAll), "Ctrl+A"},
    {"actUncheckAll", MAIN_TEXT(actUncheckAll), ""},
    {"actInvertSelection", MAIN_TEXT(actInvertSelection), "Ctrl+I"},
    {"actCheckSelected", MAIN_TEXT(actCheckSelected), ""},
    {"actUncheckSelected", MAIN_TEXT(actUncheckSelected), ""},
    {"actLoadFileList", MAIN_TEXT(actLoadFileList), "Ctrl+Shift+O"},
    {"actSaveFileList", MAIN_TEXT(actSaveFileList), "Ctrl+Shift+S"},
    {"actExploreDirectory", nullptr, ""}, // its caption names the selected row's folder
    {"actLoadProfile", MAIN_TEXT(actLoadProfile), "Ctrl+P"},
    {"actSaveProfile", MAIN_TEXT(actSaveProfile), "Ctrl+S"},
    {"actLoadSelectedProfile", MAIN_TEXT(actLoadSelectedProfile), ""},
    {"actSetDefaultEncoderSettings", MAIN_TEXT(actSetDefaultEncoderSettings), ""},
    {"actToolsInfo", MAIN_TEXT(actToolsInfo), "Ctrl+Shift+I"},
    {"actHelp", MAIN_TEXT(mnuHelp), "F1"}, // the same word as the menu
    {"actGoToHomePage", MAIN_TEXT(actGoToHomePage), ""},
    {"actGoToDonation", [] { return AppStrings.About.Donation; }, ""},
    {"actGoToFacebook", FIXED_TEXT("Facebook"), ""},
    {"actGoToTwitter", FIXED_TEXT("Twitter"), ""},
    {"actCheckUpdate", MAIN_TEXT(actCheckUpdate), "Ctrl+Shift+U"},
    {"actAbout", MAIN_TEXT(actAbout), "Ctrl+Shift+F1"},
    {"actBrowseOutDir", MAIN_TEXT(actBrowseOutDir), ""},
    {"actExploreOutDir", MAIN_TEXT(actExploreOutDir), ""},
}};

QString HelpUrl()
{
    // Joins MakerSite with a fixed page path.
    return QString::fromLatin1(MakerSite) + QStringLiteral("/products/corvana/quickstart.php");
}

QString FacebookUrl()
{
    return QStringLiteral("https://www.facebook.com/corvana.example");
}

QString TwitterUrl()
{
    return QStringLiteral("https://twitter.com/corvana_example");
}

} // namespace crvn
