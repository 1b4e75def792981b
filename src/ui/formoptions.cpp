/*
 * Builds the options window and ties each control to state that lives elsewhere: the file grid's
 * look, through the two callbacks given to SetGridAccess; fields of AppParams;
 * DefaultVideoCodecIndex; and the language switcher. InitControls reads that state back into the
 * controls on every show and activation. While it does so, m_updating is held true through
 * TUpdating, so the change handlers ignore the signals that this reloading fires. Each grid change
 * reads the whole current layout, changes one field and applies the result at once. Texts come
 * from SetLang, at construction and on each language change.
 */
#include "ui/formoptions.h"

#include "core/appparams.h"
#include "core/desktopshortcut.h"
#include "lang/appstrings.h"
#include "lang/langinilist.h"
#include "lang/langswitch.h"
#include "ui/uiutil.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>
#include <system_error>

namespace crvn {

namespace {

// The grid options the check boxes stand for.
struct TGridCheck
{
    // Pointer to the window's check-box member, resolved for an instance with this->*Box.
    QCheckBox* TFormOptions::*Box;
    // Pointer to the bool in TGridLayout that the box shows and sets.
    bool TGridLayout::*Option;
};

// Item order of cbFileListFileAnalysis.
constexpr TFileAnalysis AnalysisItems[] = {faFull, faQuick, faNone};

// Sets a flag for the lifetime of a scope and then restores its earlier value, also when the scope
// is left by an exception. A nested guard therefore leaves the flag true until the outer guard
// ends.
class TUpdating
{
public:
    explicit TUpdating(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~TUpdating() { m_flag = m_old; }

private:
    bool& m_flag;
    bool m_old;
};

} // namespace

// The order matters: the widgets must exist before SetLang and InitControls touch them. At this
// point InitControls sets only the non-grid controls, because m_gridCurrent is still empty.
TFormOptions::TFormOptions(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormOptions"));
    // This is the default target of the desktop shortcut; SetDesktopDir can replace it.
    m_desktopDir = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    BuildUi();
    SetLang();
    InitCbLanguage();
    InitControls();
    SubscribeLangChange(TLangWindow::Options, this, [this] { SetLang(); });
}

void TFormOptions::BuildUi()
{
    auto named = [](auto* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    gbLanguage = named(new QGroupBox(this), "gbLanguage");
    cbLanguage = named(new QComboBox(gbLanguage), "cbLanguage");
    // This single entry stays when InitCbLanguage returns early, because the language folder or
    // the list is empty.
    cbLanguage->addItem(QStringLiteral("English"));
    auto* langLayout = new QVBoxLayout(gbLanguage);
    langLayout->addWidget(cbLanguage);

    pnFileList = named(new QGroupBox(this), "pnFileList");
    lblFileListFontName = named(new QLabel(pnFileList), "lblFileListFontName");
    cbFileListFont = named(new QFontComboBox(pnFileList), "cbFileListFont");
    lblFileListFontSize = named(new QLabel(pnFileList), "lblFileListFontSize");
    edFileListFontSize = named(new QSpinBox(pnFileList), "edFileListFontSize");
    // The spin boxes clamp values outside the limits, so a stored size outside the range shows as
    // the nearest limit.
    edFileListFontSize->setRange(MinListFontSize, MaxListFontSize);
    lblFileListRowHeight = named(new QLabel(pnFileList), "lblFileListRowHeight");
    edFileListRowHeight = named(new QSpinBox(pnFileList), "edFileListRowHeight");
    edFileListRowHeight->setRange(MinRowHeight, MaxRowHeight);
    chFileListGridLines = named(new QCheckBox(pnFileList), "chFileListGridLines");
    chFileListFooter = named(new QCheckBox(pnFileList), "chFileListFooter");
    chFileListRowIndicator = named(new QCheckBox(pnFileList), "chFileListRowIndicator");
    chFileListAllowRowMoving = named(new QCheckBox(pnFileList), "chFileListAllowRowMoving");
    chFileListAllowColumnMoving = named(new QCheckBox(pnFileList), "chFileListAllowColumnMoving");
    chFileListIconClickOpen = named(new QCheckBox(pnFileList), "chFileListIconClickOpen");
    lblFileListAnalysis = named(new QLabel(pnFileList), "lblFileListAnalysis");
    cbFileListFileAnalysis = named(new QComboBox(pnFileList), "cbFileListFileAnalysis");
    // Three empty entries are created so that SetLang has items 0 to 2 to name; their order must
    // match AnalysisItems.
    cbFileListFileAnalysis->addItems({QString(), QString(), QString()});

    auto* form = new QFormLayout;
    form->addRow(lblFileListFontName, cbFileListFont);
    form->addRow(lblFileListFontSize, edFileListFontSize);
    form->addRow(lblFileListRowHeight, edFileListRowHeight);
    auto* listLayout = new QVBoxLayout(pnFileList);
    listLayout->addLayout(form);
    for (QCheckBox* c : {chFileListGridLines, chFileListFooter, chFileListRowIndicator, chFileListAllowRowMoving,
                         chFileListAllowColumnMoving, chFileListIconClickOpen})
        listLayout->addWidget(c);
    auto* analysisForm = new QFormLayout;
    analysisForm->addRow(lblFileListAnalysis, cbFileListFileAnalysis);
    listLayout->addLayout(analysisForm);

    lblDefaultVideoCodec = named(new QLabel(this), "lblDefaultVideoCodec");
    cbDefaultVideoCodec = named(new QComboBox(this), "cbDefaultVideoCodec");
    cbDefaultVideoCodec->addItems({QStringLiteral("H.264"), QStringLiteral("Xvid")});
    btnCreateShortcutOnDesktop = named(new QPushButton(this), "btnCreateShortcutOnDesktop");

    auto* pnBottom = named(new QWidget(this), "pnBottom");
    btnOK = named(new QPushButton(pnBottom), "btnOK");
    auto* bottomLayout = new QHBoxLayout(pnBottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addStretch();
    bottomLayout->addWidget(btnOK);

    auto* codecForm = new QFormLayout;
    codecForm->addRow(lblDefaultVideoCodec, cbDefaultVideoCodec);
    auto* main = new QVBoxLayout(this);
    // The window takes its layout's size hint and cannot be resized; SetLang depends on this to
    // resize it after a language change.
    main->setSizeConstraint(QLayout::SetFixedSize);
    main->addWidget(gbLanguage);
    main->addWidget(pnFileList);
    main->addLayout(codecForm);
    main->addWidget(btnCreateShortcutOnDesktop);
    main->addWidget(pnBottom);

    auto* actEsc = named(new QAction(this), "actEsc");
    actEsc->setShortcut(Qt::Key_Escape);
    auto* actClose = named(new QAction(this), "actClose");
    actClose->setShortcut(Qt::Key_F12); // the main window's options shortcut
    for (QAction* a : {actEsc, actClose}) {
        // The keys work only while this window is the active one.
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, &QWidget::close);
    }
    connect(btnOK, &QPushButton::clicked, this, &QWidget::close);

    // activated fires only on a choice made by the user, not on setCurrentIndex; the m_updating
    // check guards the reload in InitCbLanguage as well. A failed switch shows an error, and the
    // combo keeps the chosen entry.
    connect(cbLanguage, &QComboBox::activated, this, [this](int index) {
        if (m_updating)
            return;
        try {
            SwitchLanguage(cbLanguage->itemText(index));
        } catch (const std::system_error& e) {
            Ask::Message(this, QMessageBox::Critical, QString::fromLocal8Bit(e.what()));
        }
    });
    connect(cbFileListFont, &QFontComboBox::currentFontChanged, this, [this](const QFont& font) {
        // Only the family changes; the size and the other fields of the layout stay as they were.
        ChangeGrid([&](TGridLayout& g) { g.Font.Name = font.family(); });
    });
    connect(edFileListFontSize, &QSpinBox::valueChanged, this, [this](int size) {
        ChangeGrid([&](TGridLayout& g) { SetListFont(g, g.Font.Name, size); });
    });
    connect(edFileListRowHeight, &QSpinBox::valueChanged, this,
            [this](int height) { ChangeGrid([&](TGridLayout& g) { g.RowHeight = height; }); });
    // A single table drives both the connections and the readers built below, so the boxes that
    // are set and the boxes that are shown stay the same. The icon-click box is left out because
    // it writes AppParams, not the grid.
    static constexpr TGridCheck GridChecks[] = {
        {&TFormOptions::chFileListGridLines, &TGridLayout::GridLines},
        {&TFormOptions::chFileListFooter, &TGridLayout::Footer},
        {&TFormOptions::chFileListRowIndicator, &TGridLayout::RowIndicator},
        {&TFormOptions::chFileListAllowRowMoving, &TGridLayout::AllowRowMoving},
        {&TFormOptions::chFileListAllowColumnMoving, &TGridLayout::AllowColumnMoving},
    };
    for (const TGridCheck& check : GridChecks) {
        connect(this->*check.Box, &QCheckBox::toggled, this,
                [this, check](bool on) { ChangeGrid([&](TGridLayout& g) { g.*check.Option = on; }); });
    }
    connect(chFileListIconClickOpen, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_updating)
            AppParams.OpenFileAfterIconClick = on;
    });
    connect(cbFileListFileAnalysis, &QComboBox::currentIndexChanged, this, [this](int index) {
        // currentIndexChanged gives -1 when the combo is emptied, and the range check ignores that
        // value.
        if (!m_updating && index >= 0 && index < int(std::size(AnalysisItems)))
            AppParams.FileAnalysis = AnalysisItems[index];
    });
    connect(cbDefaultVideoCodec, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_updating)
            DefaultVideoCodecIndex = index == 1 ? 0 : 2;
    });
    connect(btnCreateShortcutOnDesktop, &QPushButton::clicked, this, &TFormOptions::CreateShortcut);

    // Readers of the grid's check boxes, in the table's order, for InitControls.
    m_gridChecks.clear();
    for (const TGridCheck& check : GridChecks)
        m_gridChecks.push_back({this->*check.Box, check.Option});
}

void TFormOptions::SetLang()
{
    const TOptionsModuleStrings& t = AppStrings.Options;
    setWindowTitle(t.Caption);
    gbLanguage->setTitle(t.gbLanguage);
    pnFileList->setTitle(t.pnFileList);
    lblFileListFontName->setText(t.lblFileListFontName);
    lblFileListFontSize->setText(t.lblFileListFontSize);
    lblFileListRowHeight->setText(t.lblFileListRowHeight);
    lblDefaultVideoCodec->setText(t.lblDefaultVideoCodec);
    btnCreateShortcutOnDesktop->setText(t.btnCreateShortcutOnDesktop);
    chFileListAllowRowMoving->setText(t.chFileListAllowRowMoving);
    chFileListAllowColumnMoving->setText(t.chFileListAllowColumnMoving);
    chFileListGridLines->setText(t.chFileListGridLines);
    chFileListFooter->setText(t.chFileListFooter);
    chFileListRowIndicator->setText(t.chFileListRowIndicator);
    chFileListIconClickOpen->setText(t.chFileListIconClickOpen);
    lblFileListAnalysis->setText(t.lblFileAnalysis);
    btnOK->setText(AppStrings.Main.Close);
    // Translated entries are replaced in place; the selection stays.
    const QString items[] = {t.FileAnalysis_Full, t.FileAnalysis_Quick, t.FileAnalysis_None};
    // setItemText renames an entry in place without changing the current index or firing
    // currentIndexChanged.
    for (int i = 0; i < int(std::size(items)); ++i)
        cbFileListFileAnalysis->setItemText(i, items[i]);
    // A fixed size that follows the texts. The layouts keep their children's old size hints until they run,
    // so they run now, inner ones first, and the size comes from the new texts.
    for (QWidget* w : findChildren<QWidget*>())
        if (w->layout())
            w->layout()->activate();
    layout()->activate();
}

void TFormOptions::SetGridAccess(std::function<TGridLayout()> current, std::function<void(const TGridLayout&)> apply)
{
    m_gridCurrent = std::move(current);
    m_gridApply = std::move(apply);
    // The controls show the new grid at once instead of waiting for the next activation.
    InitControls();
}

void TFormOptions::InitControls()
{
    // The guard lasts to the end of the function, so every setter below leaves the real state as
    // it is.
    TUpdating updating(m_updating);
    if (m_gridCurrent) {
        const TGridLayout g = m_gridCurrent();
        cbFileListFont->setCurrentFont(QFont(g.Font.Name));
        edFileListFontSize->setValue(g.Font.Size);
        edFileListRowHeight->setValue(g.RowHeight);
        for (const auto& [box, option] : m_gridChecks)
            box->setChecked(g.*option);
    }
    chFileListIconClickOpen->setChecked(AppParams.OpenFileAfterIconClick);
    cbDefaultVideoCodec->setCurrentIndex(DefaultVideoCodecIndex != 0 ? 0 : 1);
    const auto it = std::find(std::begin(AnalysisItems), std::end(AnalysisItems), AppParams.FileAnalysis);
    // A value not in AnalysisItems selects item 2, the last one.
    cbFileListFileAnalysis->setCurrentIndex(it == std::end(AnalysisItems) ? 2 : int(it - std::begin(AnalysisItems)));
}

void TFormOptions::InitCbLanguage()
{
    // With no language folder or no languages loaded, the combo keeps its single English entry.
    if (!QDir(AppParams.LangDir).exists() || LangIniList.Count() == 0)
        return;
    TUpdating updating(m_updating);
    cbLanguage->clear();
    for (int i = 0; i < LangIniList.Count(); ++i)
        cbLanguage->addItem(LangIniList[i].LangName_Native);
    // A negative index from IndexOf (no match) becomes 0, the first language.
    const int index = std::max(0, LangIniList.IndexOf(LangIniList.GetItemByShortFileName(AppParams.LanguageIni)));
    if (index < cbLanguage->count())
        cbLanguage->setCurrentIndex(index);
}

bool TFormOptions::event(QEvent* e)
{
    // Reloading on every show and activation picks up changes made elsewhere, such as a grid
    // changed from the main window.
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show)
        InitControls();
    return QWidget::event(e);
}

void TFormOptions::ChangeGrid(const std::function<void(TGridLayout&)>& change)
{
    // Ignored while InitControls reloads the controls, and before SetGridAccess has supplied both
    // callbacks.
    if (m_updating || !m_gridCurrent || !m_gridApply)
        return;
    // Read, change, then apply, so fields of the layout that this window does not edit keep their
    // current values.
    TGridLayout g = m_gridCurrent();
    change(g);
    m_gridApply(g);
}

void TFormOptions::CreateShortcut()
{
    // The shortcut points to the running executable's path.
    CreateDesktopShortcut(m_desktopDir, QCoreApplication::applicationFilePath());
}

} // namespace crvn
