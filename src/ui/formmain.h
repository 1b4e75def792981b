#pragma once
/// The main window: the file list, menus and toolbar, the conversion settings and output options, the tray
/// icon, and the start-up and close of the program.

#include "filelist/filelist.h"
#include "settings/controlstate.h"
#include "settings/settingsfile.h"
#include "ui/backgroundjob.h"
#include "ui/conversion.h"

#include <QHash>
#include <QMainWindow>
#include <QTimer>

class QMenu;
class QSystemTrayIcon;
class QToolBar;
class QToolButton;

namespace crvn {

class TFileAnalyser;
class TPanelFileGrid;
class TPanelOutput;
class TPanelSettings;
class TFormAbout;
class TFormProgress;
class TFormOptions;
class TFormFileInfo;
class TFormErrors;
class TFormCmdLine;
class TFormToolsInfo;
class TFormCheckUpdate;

class TFormMain : public QMainWindow, public TConversionHost
{
    Q_OBJECT
public:
    /// Runs the whole start-up; `args` are the program's arguments (files, folders and ".lst" files to add).
    explicit TFormMain(const QStringList& args = {}, QWidget* parent = nullptr);
    ~TFormMain() override;

    /// An action of the command table (or a column-visibility action) by name; nullptr when there is none.
    QAction* Action(const QString& name) const;
    TPanelFileGrid* Grid() const { return m_grid; }
    TFileAnalyser& Analyser() const { return *m_analyser; }
    TPanelSettings* SettingsPanel() const { return m_settings; }
    bool StayOnTop() const { return m_stayOnTop; }
    bool IsConverting() const;

    /// One pass of the control-state rules applied to the actions and controls, then the footer.
    void InitControls();
    /// Locks the window for a conversion / releases it and re-derives every state.
    void DisableAll();
    void EnableAll();
    /// Every text of the window in the current language.
    void SetLang();
    /// Files, folders and ".lst" files as a drop from the file manager adds them.
    void AddDroppedPaths(const QStringList& paths);
    /// The start folder of the file-list dialogs and the folder dialog.
    void UpdateInitialFolders(const QString& dir);
    QString InitialFolder() const { return m_dialogDir; }
    /// The file list's look and layout, for the options window.
    TGridLayout GridLayout() const;
    void ApplyGridLayout(const TGridLayout& grid);
    /// Removes the encoder's two-pass statistics and their folder.
    static void ClearLogs();

    // TConversionHost
    QWidget* HostWindow() override { return this; }
    TFileList& FileList() override { return m_list; }
    EncoderSettings CurrentSettings() override;
    void LockWindow(bool locked) override;
    void CloseApplication() override { close(); }

signals:
    /// The close sequence has run: settings and the last-session profile are written.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    /// The tray command's caption follows the window's visibility.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildUi();
    void BuildActions();
    void BuildMenus();
    void BuildToolBar();
    void BuildTray();
    void ConnectActions();
    void ApplyStartup(const struct TStartup& st);
    void CreateSecondaryWindows();
    void ScheduleInitControls();
    void SetWindowLocked(bool locked);
    void FitSettingsPanel();
    void OnRowSelected(int row);
    TSettingsBinding SettingsBinding(TMainSettings& main, EncoderSettings& es);

    // Commands
    void AddFilesDialog();
    void AddFolderDialog();
    void LoadFileListDialog();
    void SaveFileListDialog();
    void ExploreDirectory();
    void ToggleStayOnTop();
    void MinimizeToTray();
    void ShowHideMainWindow();
    void ShowHideFileInfo();
    void ShowHideCmdLine();
    void ToggleWindow(QWidget* w);
    bool CheckFFmpeg();
    /// Tells the user about the items the last command could not add.
    void ReportNotAdded();

    TFileList m_list;
    TFileAnalyser* m_analyser = nullptr;
    TLatestJob<TVideoFileInfo> m_trackJob{this}; ///< the audio tracks of the selected file
    TMainSettings m_main;
    EncoderSettings m_es; ///< fields no panel shows keep their values here
    TMainWindowLock m_lock;
    bool m_updatingControls = false;
    bool m_stayOnTop = false;
    bool m_closed = false;
    QString m_dialogDir;
    QStringList m_notAdded;
    QTimer m_refreshTimer;
    QTimer m_footerTimer;

    QHash<QString, QAction*> m_actions;
    QToolBar* m_tbMain = nullptr;
    QToolButton* m_btnConvert = nullptr;
    QHash<QString, QToolButton*> m_toolButtons;
    QHash<QString, QMenu*> m_menus;
    QMenu* m_popLv = nullptr;
    QMenu* m_popTi = nullptr;
    QSystemTrayIcon* m_ti = nullptr;
    TPanelFileGrid* m_grid = nullptr;
    TPanelOutput* m_output = nullptr;
    TPanelSettings* m_settings = nullptr;
    TConversion* m_conversion = nullptr;

    TFormAbout* m_formAbout = nullptr;
    TFormProgress* m_formProgress = nullptr;
    TFormOptions* m_formOptions = nullptr;
    TFormFileInfo* m_formFileInfo = nullptr;
    TFormErrors* m_formErrors = nullptr;
    TFormCmdLine* m_formCmdLine = nullptr;
    TFormToolsInfo* m_formToolsInfo = nullptr;
    TFormCheckUpdate* m_formCheckUpdate = nullptr;
};

} // namespace crvn
