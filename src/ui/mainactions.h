#pragma once
/// The main window's command table: every action's object name, caption and fixed shortcut.

#include <QString>

#include <array>

namespace crvn {

struct TMainActionDef
{
    const char* Name;
    QString (*Caption)(); ///< the current language's caption; nullptr for actions without one
    const char* Shortcut; ///< portable key text, "" for none
    bool Checkable = false;
};

/// The table in the order of the menus (the column-visibility actions belong to the file list panel).
extern const std::array<TMainActionDef, 38> MainActionDefs;

/// The maker's pages the Help menu opens (the home and donation pages are the about window's).
QString HelpUrl();
QString FacebookUrl();
QString TwitterUrl();

} // namespace crvn
