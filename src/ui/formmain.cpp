/*
 * The main window's start-up, layout, command wiring, control-state refresh and close sequence.
 * The constructor runs a fixed order: it reads the settings, creates the analyser and the
 * conversion, builds the window, applies the saved settings, adds the paths given at start-up, and
 * then creates the secondary windows. Every command is a QAction kept in m_actions under its
 * object name. Menus, toolbar buttons, the tray menu, SetLang and InitControls all find actions by
 * that name. Many signals only schedule InitControls through a zero-interval single-shot timer, so
 * a burst of changes gives one pass. Closing aborts a running conversion first and then writes the
 * settings once, guarded by m_closed.
 */
#include "ui/formmain.h"

#include "core/appparams.h"
#include "core/eventpump.h"
#include "core/version.h"
#include "filelist/fileanalyser.h"
#include "lang/appstrings.h"
#include "lang/langswitch.h"
#include "settings/startup.h"
#include "ui/formabout.h"
#include "ui/formcheckupdate.h"
#include "ui/formcmdline.h"
#include "ui/formerrors.h"
#include "ui/formfileinfo.h"
#include "ui/formoptions.h"
#include "ui/formprogress.h"
#include "ui/formtoolsinfo.h"
#include "ui/mainactions.h"
#include "ui/panelfilegrid.h"
#include "ui/paneloutput.h"
#include "ui/panelsettings.h"
#include "ui/uiutil.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace crvn {

namespace {

// Takes the named icon from the desktop icon theme, or the style's standard pixmap when the theme
// has none, so every action gets an icon even on platforms without a theme.
QIcon ThemeIcon(const char* name, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(QString::fromLatin1(name), QApplication::style()->standardIcon(fallback));
}

// An application icon with no available sizes was never set, so a generic theme icon stands in for
// it.
QIcon AppIcon()
{
    const QIcon icon = QApplication::windowIcon();
    return icon.availableSizes().isEmpty() ? ThemeIcon("video-x-generic", QStyle::SP_MediaPlay) : icon;
}

} // namespace

TFormMain::TFormMain(const QStringList& args, QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowIcon(AppIcon());
    setMinimumSize(MainMinWidth, MainMinHeight);
    // This is only a first size: ApplyStartup later replaces it with the saved placement.
    resize(934, 712);
    m_stayOnTop = false;

    InitProgramContext();
    setWindowTitle(QString::fromLatin1(AppFullName));
    QApplication::setApplicationDisplayName(QString::fromLatin1(AppFullName));

    TStartup st;
    // Without a primary screen, st.Screen keeps its default value.
    if (const QScreen* screen = QApplication::primaryScreen())
        st.Screen = screen->size();
    RunStartup(st);
    // The monospace font's family and point size are recorded once start-up has run.
    AppParams.MonospaceFont = TFontParams{MonospaceFont().family(), MonospaceFont().pointSize()};

    InstallWindowEventPump();
    // The analyser must exist before BuildUi, which connects its Analysed signal to the footer
    // timer.
    m_analyser = new TFileAnalyser(m_list, this);
    m_conversion = new TConversion(*this, this);
    BuildUi();
    // ApplyStartup writes into the grid and the two panels, so it has to follow BuildUi.
    ApplyStartup(st);

    setAcceptDrops(true);
    // Actions, menus and buttons are created with empty texts, and SetLang fills them in. It ends
    // with an InitControls pass.
    SetLang();
    InitControls();
    // Each start-up path is added on its own, through the same route a drop from the file manager
    // takes.
    for (const QString& path : StartupPaths(args))
        AddDroppedPaths({path});
    m_list.CalcFooter();

    // The secondary windows come last: the options window connects to m_grid, and the progress and
    // errors windows belong to m_conversion.
    CreateSecondaryWindows();
    SubscribeLangChange(TLangWindow::Main, this, [this] { SetLang(); });
}

TFormMain::~TFormMain()
{
    // Unsubscribing first keeps a language change from calling SetLang on a window that is being
    // torn down.
    UnsubscribeLangChange(TLangWindow::Main);
    RemoveWindowEventPump();
    // The analyses and the views end before the list they read and write.
    delete m_analyser;
    m_analyser = nullptr;
    // takeCentralWidget returns ownership, so deleting it here destroys the grid and panels now.
    // Qt's own child cleanup would only run in ~QWidget, after members such as m_list are already
    // gone.
    delete takeCentralWidget();
}

void TFormMain::BuildUi()
{
    // Actions must exist first: the output panel's constructor takes two of them by name, and
    // menus and the toolbar look them up.
    BuildActions();

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnCentral"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_grid = new TPanelFileGrid(m_list, central);
    m_output = new TPanelOutput(Action(QStringLiteral("actBrowseOutDir")), Action(QStringLiteral("actExploreOutDir")),
                                central);
    m_settings = new TPanelSettings(central);
    m_settings->setObjectName(QStringLiteral("fpConversionSettings"));
    // Only the grid gets a stretch factor, so the output and settings panels keep their heights
    // and the list takes the rest.
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_output);
    layout->addWidget(m_settings);
    setCentralWidget(central);

    BuildMenus();
    BuildToolBar();
    BuildTray();
    ConnectActions();

    // A single-shot zero-interval timer fires once control returns to the event loop. Several
    // ControlsChanged signals in one command therefore give a single InitControls.
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(0);
    connect(&m_refreshTimer, &QTimer::timeout, this, &TFormMain::InitControls);
    connect(&m_list, &TFileList::ControlsChanged, this, &TFormMain::ScheduleInitControls);
    connect(&m_list, &TFileList::InitialFolderChanged, this, [this](const QString& dir) { m_dialogDir = dir; });
    // Collected and told once the command ends: a folder of badly named files gives one message, not many.
    connect(&m_list, &TFileList::ItemNotAdded, this, [this](const QString& item, const QString& reason) {
        m_notAdded << item + QStringLiteral(": ") + reason;
    });
    // During a bulk add, each step scrolls to the end so the newest rows stay in view.
    connect(&m_list, &TFileList::BulkAddStep, this, [this] { m_grid->View()->scrollToBottom(); });
    // An analysis changes the footer's totals, never which commands apply.
    m_footerTimer.setSingleShot(true);
    m_footerTimer.setInterval(0);
    connect(&m_footerTimer, &QTimer::timeout, &m_list, &TFileList::CalcFooter);
    // qOverload<> picks QTimer::start() with no argument. Restarting an active zero-interval timer
    // means analyses that finish in the same event-loop pass recalculate the footer once.
    connect(m_analyser, &TFileAnalyser::Analysed, &m_footerTimer, qOverload<>(&QTimer::start));
    connect(m_grid, &TPanelFileGrid::Changed, this, &TFormMain::ScheduleInitControls);
    connect(m_grid, &TPanelFileGrid::RowSelected, this, &TFormMain::OnRowSelected);
    connect(m_grid, &TPanelFileGrid::ContextMenuRequested, this, [this](const QPoint& pos) {
        // Here InitControls runs at once rather than being scheduled, so the popup's items show
        // current states when it opens.
        InitControls();
        m_popLv->popup(pos);
    });
    connect(m_output, &TPanelOutput::SettingsChanged, this, &TFormMain::InitControls);
    connect(m_settings, &TPanelSettings::SettingsChanged, this, &TFormMain::InitControls);
    connect(m_settings, &TPanelSettings::CollapsedChanged, this, &TFormMain::FitSettingsPanel);
}

void TFormMain::BuildActions()
{
    // Each row of MainActionDefs becomes one action, stored under its object name. Actions are
    // added to the window itself.
    for (const TMainActionDef& def : MainActionDefs) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(def.Name));
        // An empty shortcut string means no shortcut. PortableText reads strings such as "Ctrl+O"
        // the same way on every platform.
        if (*def.Shortcut)
            a->setShortcut(QKeySequence(QString::fromLatin1(def.Shortcut), QKeySequence::PortableText));
        a->setCheckable(def.Checkable);
        addAction(a); // shortcuts work whether or not a menu shows the action
        m_actions.insert(a->objectName(), a);
    }
    // The named action must be one created from MainActionDefs above.
    const auto icon = [this](const char* name, const char* theme, QStyle::StandardPixmap fallback) {
        m_actions.value(QString::fromLatin1(name))->setIcon(ThemeIcon(theme, fallback));
    };
    icon("actAddFiles", "list-add", QStyle::SP_FileIcon);
    icon("actAddFolder", "folder-new", QStyle::SP_DirIcon);
    icon("actRemoveChecked", "list-remove", QStyle::SP_TrashIcon);
    icon("actConvert", "media-playback-start", QStyle::SP_MediaPlay);
    icon("actShowHideFileInfo", "dialog-information", QStyle::SP_MessageBoxInformation);
    icon("actShowOptions", "preferences-system", QStyle::SP_FileDialogDetailedView);
    icon("actGoToHomePage", "go-home", QStyle::SP_DirHomeIcon);
    icon("actStayOnTop", "go-top", QStyle::SP_TitleBarShadeButton);
    icon("actExit", "application-exit", QStyle::SP_DialogCloseButton);
}

QAction* TFormMain::Action(const QString& name) const
{
    // Actions in the command table are found first; otherwise each grid column's visibility action
    // is tried. m_grid is checked because it is null until BuildUi creates it.
    if (QAction* a = m_actions.value(name))
        return a;
    for (int c = 0; c < GridColumnCount; ++c) {
        QAction* a = m_grid ? m_grid->ColumnAction(c) : nullptr;
        if (a && a->objectName() == name)
            return a;
    }
    return nullptr;
}

void TFormMain::BuildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("tbMainMenu"));
    // An item starting with '-' becomes a separator; every other item is an action name looked up
    // in m_actions.
    const auto fill = [this](QMenu* menu, std::initializer_list<const char*> items) {
        for (const char* item : items) {
            if (item[0] == '-')
                menu->addSeparator();
            else
                menu->addAction(m_actions.value(QString::fromLatin1(item)));
        }
    };
    // Menus start with an empty title and are registered by object name, so SetLang can give them
    // their titles.
    const auto menu = [this, bar](const char* name) {
        QMenu* m = bar->addMenu(QString());
        m->setObjectName(QString::fromLatin1(name));
        m_menus.insert(m->objectName(), m);
        return m;
    };
    fill(menu("mnuFile"),
         {"actConvert", "-", "actSaveBat", "-", "actShowOptions", "actStayOnTop", "-", "actMinimizeToTray", "actExit"});
    QMenu* view = menu("mnuView");
    fill(view, {"actShowProgressWindow", "actShowHideFileInfo", "-", "actShowHideFormErrors", "-"});
    // The columns submenu is built by the grid and registered in m_menus only so SetLang can set
    // its title. The same holds for the popup's copy below.
    QMenu* columns = m_grid->CreateColumnsMenu(view, QStringLiteral("mnuColumnsMenu"));
    view->addMenu(columns);
    m_menus.insert(columns->objectName(), columns);
    const std::initializer_list<const char*> listItems{
        "actAddFiles",        "actAddFolder",    "actRemoveChecked", "actClearFileList",     "-",
        "actCheckAll",        "actUncheckAll",   "actInvertSelection", "actCheckSelected", "actUncheckSelected",
        "-",                  "actLoadFileList", "actSaveFileList",  "-",                    "actExploreDirectory"};
    fill(menu("mnuFileList"), listItems);
    fill(menu("mnuEncoder"), {"actLoadProfile", "actSaveProfile", "-", "actSetDefaultEncoderSettings", "-",
                              "actShowCmdLine", "-", "actToolsInfo"});
    fill(menu("mnuHelp"), {"actHelp", "-", "actGoToHomePage", "actGoToDonation", "actGoToFacebook", "actGoToTwitter",
                           "-", "actCheckUpdate", "-", "actAbout"});

    // This list context menu is shown by the grid's ContextMenuRequested handler.
    m_popLv = new QMenu(this);
    m_popLv->setObjectName(QStringLiteral("popLv"));
    fill(m_popLv, {"actConvert", "-", "actAddFiles", "actAddFolder", "actRemoveChecked", "actClearFileList", "-",
                   "actCheckAll", "actUncheckAll", "actInvertSelection", "actCheckSelected", "actUncheckSelected", "-",
                   "actLoadFileList", "actSaveFileList", "-", "actShowHideFileInfo", "-", "actExploreDirectory", "-"});
    QMenu* popColumns = m_grid->CreateColumnsMenu(m_popLv, QStringLiteral("popColumnsSubmenu"));
    m_popLv->addMenu(popColumns);
    m_menus.insert(popColumns->objectName(), popColumns);
}

void TFormMain::BuildToolBar()
{
    m_tbMain = addToolBar(QString());
    m_tbMain->setObjectName(QStringLiteral("tbMain"));
    m_tbMain->setMovable(false);
    m_tbMain->setFloatable(false);
    m_tbMain->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_tbMain->setIconSize(QSize(24, 24));
    // Hiding the toggle action, together with NoContextMenu on the window, leaves the user no menu
    // that hides the toolbar.
    m_tbMain->toggleViewAction()->setVisible(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    // Each button copies the action's icon once, at creation. Its caption comes from SetLang's
    // button strings, not from the action's text.
    const auto button = [this](const char* name, const char* action) {
        auto* b = new QToolButton(m_tbMain);
        b->setObjectName(QString::fromLatin1(name));
        QAction* a = m_actions.value(QString::fromLatin1(action));
        b->setIcon(a->icon());
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setMinimumWidth(64);
        connect(b, &QToolButton::clicked, a, &QAction::trigger);
        // The button has its own short caption; it follows the action's enabled state.
        connect(a, &QAction::changed, b, [a, b] { b->setEnabled(a->isEnabled()); });
        m_tbMain->addWidget(b);
        m_toolButtons.insert(b->objectName(), b);
        return b;
    };
    button("btnAdd", "actAddFiles");
    button("btnAddFolder", "actAddFolder");
    button("btnRemove", "actRemoveChecked");
    m_tbMain->addSeparator();
    m_btnConvert = button("btnConvert", "actConvert");
    m_tbMain->addSeparator();
    button("btnFileInfo", "actShowHideFileInfo");
    button("btnOptions", "actShowOptions");
    m_tbMain->addSeparator();
    button("btnHomePage", "actGoToHomePage");
    m_tbMain->addSeparator();
    auto* top = new QToolButton(m_tbMain);
    top->setObjectName(QStringLiteral("btnStayOnTop"));
    // The stay-on-top button uses setDefaultAction, so it follows the action completely, including
    // its checked state and tooltip, and shows only the icon.
    top->setDefaultAction(m_actions.value(QStringLiteral("actStayOnTop")));
    top->setToolButtonStyle(Qt::ToolButtonIconOnly);
    top->setAutoRaise(true);
    m_tbMain->addWidget(top);
    m_toolButtons.insert(top->objectName(), top);
}

void TFormMain::BuildTray()
{
    m_ti = new QSystemTrayIcon(windowIcon(), this);
    m_ti->setObjectName(QStringLiteral("ti"));
    m_ti->setToolTip(QString::fromLatin1(AppName));
    m_popTi = new QMenu(this);
    m_popTi->setObjectName(QStringLiteral("popTi"));
    m_popTi->addAction(m_actions.value(QStringLiteral("actShowHideMainWindow")));
    m_popTi->addSeparator();
    m_popTi->addAction(m_actions.value(QStringLiteral("actExit")));
    // Refreshing before the menu opens gives actShowHideMainWindow the caption that matches the
    // window's current visibility.
    connect(m_popTi, &QMenu::aboutToShow, this, &TFormMain::InitControls);
    m_ti->setContextMenu(m_popTi);
    connect(m_ti, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A plain click only brings back a hidden window. Other activation reasons, and clicks
        // while the window is visible, do nothing.
        if (reason == QSystemTrayIcon::Trigger && !isVisible())
            ShowHideMainWindow();
    });
}

void TFormMain::ApplyStartup(const TStartup& st)
{
    // m_es keeps every encoder field; the panels later read back only the fields they show.
    m_es = st.Encoder;
    m_main = st.Main;
    m_lock.EscExit = st.Main.EscExit;
    m_settings->WriteToControls(st.Encoder);
    m_output->WriteToControls(st.Encoder);
    m_settings->SetCollapsed(!st.Main.ConversionSettingsExpanded);
    m_settings->GetProfiles();
    m_grid->ApplyLayout(st.Main.Grid);
    m_dialogDir = st.Main.LastDirApplies ? st.Main.OpenDialogDir : AppDir();

    const TWindowPlacement& w = st.Main.Window;
    // A saved width or height below the window's minimum is raised to that minimum. A maximized
    // window keeps its current normal geometry.
    if (!w.Maximized)
        setGeometry(w.Left, w.Top, std::max(w.Width, MainMinWidth), std::max(w.Height, MainMinHeight));
    else
        setWindowState(windowState() | Qt::WindowMaximized);
    m_actions.value(QStringLiteral("actEsc"))->setEnabled(m_lock.EscEnabled());
}

void TFormMain::CreateSecondaryWindows()
{
    m_formAbout = new TFormAbout(this);
    // The conversion drives these two; the main window only shows them.
    m_formProgress = &m_conversion->ProgressWindow();
    m_formOptions = new TFormOptions(this);
    // The options window gets a getter and a setter for the grid layout instead of the grid
    // itself.
    m_formOptions->SetGridAccess([this] { return GridLayout(); }, [this](const TGridLayout& g) { ApplyGridLayout(g); });
    // A column shown or hidden from a menu shows in the options window at once.
    connect(m_grid, &TPanelFileGrid::ColumnVisibilityChanged, m_formOptions, [this] {
        if (m_formOptions->isVisible())
            m_formOptions->InitControls();
    });
    m_formFileInfo = new TFormFileInfo(this);
    m_formErrors = &m_conversion->ErrorsWindow();
    m_formCmdLine = new TFormCmdLine(this);
    m_formToolsInfo = new TFormToolsInfo(this);
    m_formCheckUpdate = new TFormCheckUpdate(this);
}

bool TFormMain::IsConverting() const
{
    // False before the conversion object exists, as well as when no batch is running.
    return m_conversion && m_conversion->IsRunning();
}

EncoderSettings TFormMain::CurrentSettings()
{
    // Starting from m_es keeps the fields no panel shows. The settings panel and then the output
    // panel overwrite their own fields, and m_end remains unchanged.
    EncoderSettings es = m_es;
    m_settings->ReadFromControls(es);
    m_output->ReadFromControls(es);
    return es;
}

void TFormMain::ScheduleInitControls()
{
    // Only one pass can be pending; InitControls stops the timer when it runs.
    if (!m_refreshTimer.isActive())
        m_refreshTimer.start();
}

void TFormMain::InitControls()
{
    // Stopping the timer keeps an already scheduled pass from repeating this one.
    m_refreshTimer.stop();
    // The previous flag value is restored at the end rather than cleared, so a call nested inside
    // SetLang leaves SetLang's own marking in place.
    const bool wasUpdating = m_updatingControls;
    m_updatingControls = true;
    m_grid->SetUpdatingControls(true);

    TControlInputs in;
    // The list's grid information is assigned to the TGridInfo base part of the inputs; the
    // remaining fields are set one by one.
    static_cast<TGridInfo&>(in) = m_list.GetGridInfo(m_grid->SelectedRows());
    in.SelectedRow = m_grid->CurrentRow();
    in.SelectedRowDir = m_list.GetNgDirectory(in.SelectedRow);
    in.MainWindowVisible = isVisible();
    in.Locked = m_lock.Locked;
    // The qualified name calls the namespace-level rule function, not this member, which would
    // recurse.
    const TControlStates st = crvn::InitControls(in, CurrentSettings());

    // RuledControlNames[c] pairs with st.Enabled[c]; names with no action in m_actions are
    // skipped.
    for (int c = 0; c < RuledControlCount; ++c)
        if (QAction* a = m_actions.value(QString::fromLatin1(RuledControlNames[c])))
            a->setEnabled(st.Enabled[size_t(c)]);
    m_btnConvert->setEnabled(st.enabled(TRuledControl::btnConvert));
    m_actions.value(QStringLiteral("actExploreDirectory"))->setText(st.actExploreDirectoryCaption);
    m_actions.value(QStringLiteral("actShowHideMainWindow"))->setText(st.actShowHideMainWindowCaption);
    m_output->SetOutDirEnabled(st.enabled(TRuledControl::edOutDir));
    m_settings->ApplyControlStates(st);
    m_list.CalcFooter();

    m_grid->SetUpdatingControls(wasUpdating);
    m_updatingControls = wasUpdating;
}

void TFormMain::SetWindowLocked(bool locked)
{
    m_lock.Locked = locked;
    // The toolbar, the grid view and the output panel are disabled as whole widgets while locked.
    for (QWidget* w : {static_cast<QWidget*>(m_tbMain), static_cast<QWidget*>(m_grid->View()),
                       static_cast<QWidget*>(m_output)})
        w->setEnabled(!locked);
    m_settings->SetLocked(locked);
    // Locking disables every action and column action, and unlocking enables them all. The closing
    // InitControls then narrows them again, with in.Locked passed to the rules.
    for (QAction* a : std::as_const(m_actions))
        a->setEnabled(!locked);
    for (int c = 0; c < GridColumnCount; ++c)
        if (QAction* a = m_grid->ColumnAction(c))
            a->setEnabled(!locked);
    // The Esc key keeps what the settings file says, also after a conversion.
    m_actions.value(QStringLiteral("actEsc"))->setEnabled(m_lock.EscEnabled());
    InitControls();
}

void TFormMain::DisableAll()
{
    // The lock state is updated first, and SetWindowLocked then applies it to the window.
    crvn::DisableAll(m_lock);
    SetWindowLocked(true);
}

void TFormMain::EnableAll()
{
    SetWindowLocked(false);
}

void TFormMain::LockWindow(bool locked)
{
    if (locked)
        DisableAll();
    else
        EnableAll();
}

void TFormMain::SetLang()
{
    const bool wasUpdating = m_updatingControls;
    // The window is marked as updating while the texts change; the previous value is restored
    // before the final InitControls.
    m_updatingControls = true;
    const TMainModuleStrings& m = AppStrings.Main;
    for (const TMainActionDef& def : MainActionDefs)
        if (def.Caption)
            m_actions.value(QString::fromLatin1(def.Name))->setText(def.Caption());
    m_actions.value(QStringLiteral("actStayOnTop"))->setToolTip(m.actStayOnTop);
    // The main menu's columns submenu and the popup's columns submenu share the same string.
    const std::pair<const char*, const QString*> menus[] = {
        {"mnuFile", &m.mnuFile},         {"mnuView", &m.mnuView},     {"mnuFileList", &m.mnuFileList},
        {"mnuEncoder", &m.mnuEncoder},   {"mnuHelp", &m.mnuHelp},     {"mnuColumnsMenu", &m.mnuColumns},
        {"popColumnsSubmenu", &m.mnuColumns},
    };
    for (const auto& [name, text] : menus)
        m_menus.value(QString::fromLatin1(name))->setTitle(*text);
    const std::pair<const char*, const QString*> buttons[] = {
        {"btnAdd", &m.btnAdd},         {"btnAddFolder", &m.btnAddFolder}, {"btnRemove", &m.btnRemove},
        {"btnConvert", &m.btnConvert}, {"btnFileInfo", &m.btnFileInfo},   {"btnOptions", &m.btnOptions},
        {"btnHomePage", &m.btnHomePage},
    };
    for (const auto& [name, text] : buttons) {
        QToolButton* b = m_toolButtons.value(QString::fromLatin1(name));
        b->setText(*text);
        // Each button's tooltip repeats its caption.
        b->setToolTip(b->text());
    }
    m_grid->SetLang();
    m_output->SetLang();
    m_settings->SetLang();
    m_updatingControls = wasUpdating;
    InitControls();
}

TGridLayout TFormMain::GridLayout() const
{
    return m_grid->Layout();
}

void TFormMain::ApplyGridLayout(const TGridLayout& grid)
{
    m_grid->ApplyLayout(grid);
}

TSettingsBinding TFormMain::SettingsBinding(TMainSettings& main, EncoderSettings& es)
{
    // When the window is maximized, the placement fields are not touched and keep the values of
    // the caller's copy, so the last normal size is saved. An invalid normalGeometry falls back to
    // geometry.
    main.Grid = m_grid->Layout();
    main.ConversionSettingsExpanded = !m_settings->IsCollapsed();
    main.OpenDialogDir = m_dialogDir;
    main.Window.Maximized = isMaximized();
    if (!main.Window.Maximized) {
        const QRect g = normalGeometry().isValid() ? normalGeometry() : geometry();
        main.Window.Left = g.left();
        main.Window.Top = g.top();
        main.Window.Width = g.width();
        main.Window.Height = g.height();
    }
    TSettingsBinding b;
    // The binding holds pointers to the caller's objects and is valid only while they live.
    b.Main = &main;
    b.Encoder = &es;
    return b;
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    // Once the close sequence has run, a later close, such as CloseApplication after an abort, is
    // accepted without writing the settings again.
    if (m_closed) {
        event->accept();
        return;
    }
    // A running batch ends first (FFmpeg stopped, its file marked); the close comes back once it has.
    if (IsConverting()) {
        event->ignore();
        m_conversion->AbortAndClose();
        return;
    }
    // The flag is set before any other work, so any close that re-enters during shutdown is simply
    // accepted.
    m_closed = true;
    // Analyses are cancelled so no results reach the list while the settings are written.
    m_analyser->Cancel();
    setAcceptDrops(false);
    EncoderSettings es = CurrentSettings();
    // The settings are written from a copy; m_main itself is not changed.
    TMainSettings main = m_main;
    TSettingsBinding binding = SettingsBinding(main, es);
    TProgressSettings progress = m_formProgress->Settings();
    // The progress window's settings join the binding through a pointer to this local, which stays
    // valid for RunShutdown.
    binding.Progress = &progress;
    RunShutdown(binding, es);
    m_ti->hide();
    // Secondary windows are direct children that are top-level windows. They are hidden here so
    // none stays on screen after the main window closes.
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isWindow())
            w->hide();
    event->accept();
    // Closed is only emitted after the settings and the tray icon have been dealt with.
    emit Closed();
}

void TFormMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FitSettingsPanel();
}

void TFormMain::FitSettingsPanel()
{
    // A short window shrinks the expanded settings panel (its contents scroll) before it squeezes the list to
    // nothing: the list keeps its header, three rows and the footer.
    if (!m_settings || m_settings->IsCollapsed())
        return;
    // For example, a 25-pixel header and 20-pixel rows give 25 + 60 + 44 + 4 = 133 pixels kept for
    // the list.
    const int listMin = m_grid->View()->horizontalHeader()->height() +
                        3 * m_grid->View()->verticalHeader()->defaultSectionSize() + 2 * 22 + 4;
    // With a central height of 600 and an 80-pixel output panel, room is 600 − 80 − 133 = 387,
    // which is then clamped. When room drops below HeaderHeight + 90, the panel keeps that height
    // and the list is squeezed after all.
    const int room = centralWidget()->height() - m_output->height() - listMin;
    m_settings->setFixedHeight(std::clamp(room, TPanelSettings::HeaderHeight + 90, TPanelSettings::ExpandedHeight));
}

void TFormMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The base handler runs first, so isVisible already reports the new state when the captions
    // are derived.
    InitControls();
}

void TFormMain::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    InitControls();
}

void TFormMain::dragEnterEvent(QDragEnterEvent* event)
{
    // Only drags that carry URLs are accepted; any other drag shows no drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TFormMain::dropEvent(QDropEvent* event)
{
    QStringList paths;
    // Non-local URLs are skipped silently. The drop is still accepted even when no path remains.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    event->acceptProposedAction();
    AddDroppedPaths(paths);
}

} // namespace crvn
