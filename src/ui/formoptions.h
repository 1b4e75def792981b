#pragma once
/// The options window: language, the file list's look, icon click, file analysis, default video encoder and the
/// desktop shortcut. Every change applies at once to state that lives elsewhere; the window keeps none.

#include "filelist/gridlayout.h"

#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace crvn {

class TFormOptions : public QWidget
{
    Q_OBJECT
public:
    explicit TFormOptions(QWidget* parent = nullptr);
    /// Copies the current texts of the string tables into the window.
    void SetLang();

    /// The grid the window edits: how to read its look and how to apply a changed look at once.
    void SetGridAccess(std::function<TGridLayout()> current, std::function<void(const TGridLayout&)> apply);
    /// Where the desktop shortcut goes (the user's desktop folder unless set).
    void SetDesktopDir(const QString& dir) { m_desktopDir = dir; }

    /// Reads the grid, AppParams and the default codec into the controls (on every activation).
    void InitControls();
    /// Fills the language list from LangIniList and selects AppParams.LanguageIni.
    void InitCbLanguage();

protected:
    bool event(QEvent* e) override;

private:
    void BuildUi();
    void ChangeGrid(const std::function<void(TGridLayout&)>& change);
    void CreateShortcut();

    std::function<TGridLayout()> m_gridCurrent;
    std::function<void(const TGridLayout&)> m_gridApply;
    QString m_desktopDir;
    bool m_updating = false;
    std::vector<std::pair<QCheckBox*, bool TGridLayout::*>> m_gridChecks;

    QGroupBox* gbLanguage = nullptr;
    QComboBox* cbLanguage = nullptr;
    QGroupBox* pnFileList = nullptr;
    QLabel* lblFileListFontName = nullptr;
    QFontComboBox* cbFileListFont = nullptr;
    QLabel* lblFileListFontSize = nullptr;
    QSpinBox* edFileListFontSize = nullptr;
    QLabel* lblFileListRowHeight = nullptr;
    QSpinBox* edFileListRowHeight = nullptr;
    QCheckBox* chFileListGridLines = nullptr;
    QCheckBox* chFileListFooter = nullptr;
    QCheckBox* chFileListRowIndicator = nullptr;
    QCheckBox* chFileListAllowRowMoving = nullptr;
    QCheckBox* chFileListAllowColumnMoving = nullptr;
    QCheckBox* chFileListIconClickOpen = nullptr;
    QLabel* lblFileListAnalysis = nullptr;
    QComboBox* cbFileListFileAnalysis = nullptr;
    QLabel* lblDefaultVideoCodec = nullptr;
    QComboBox* cbDefaultVideoCodec = nullptr;
    QPushButton* btnCreateShortcutOnDesktop = nullptr;
    QPushButton* btnOK = nullptr;
};

} // namespace crvn
