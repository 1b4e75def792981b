/*
 * Builds the update-check window and mirrors a TUpdateCheck into it. ShowState runs on each
 * changed signal and copies the check's colours, pane text, latest version and button states into
 * the controls. Check now may come from its button, from the one-second timer that OpenAndCheck
 * starts, or from the action directly. Each of these triggers the action, which alone is connected
 * to the check's CheckNow. SetVersionFileUrl swaps in a new check object and points that action at
 * it.
 */
#include "ui/formcheckupdate.h"

#include "core/version.h"
#include "lang/appstrings.h"
#include "lang/langswitch.h"
#include "tools/updatecheck.h"
#include "ui/formparts.h"
#include "ui/uiutil.h"

#include <QAction>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace crvn {

namespace {

constexpr QSize kDesignedSize(450, 270);

} // namespace

TFormCheckUpdate::TFormCheckUpdate(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("FormCheckUpdate"));
    const QPalette pal = palette();
    // The palette's button and text colours become the check's neutral status colours.
    const TStatusColors neutral{FromQColor(pal.color(QPalette::Button)), FromQColor(pal.color(QPalette::WindowText))};
    // Parented to this window, so it is freed with it.
    m_check = new TUpdateCheck(VersionFileUrl(QString::fromLatin1(MakerSite)), neutral, this);
    connect(m_check, &TUpdateCheck::changed, this, &TFormCheckUpdate::ShowState);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(10, 10, 10, 10);
    root->setSpacing(8);
    auto* versions = new QGridLayout;
    versions->setHorizontalSpacing(8);
    auto makeLabel = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    m_lblUserVersionDesc = makeLabel("lblUserVersionDesc");
    m_lblUserVersion = makeLabel("lblUserVersion");
    m_lblLatestVersionDesc = makeLabel("lblLatestVersionDesc");
    m_lblLatestVersion = makeLabel("lblLatestVersion");
    QFont bold = m_lblUserVersion->font();
    bold.setBold(true);
    m_lblUserVersion->setFont(bold);
    m_lblLatestVersion->setFont(bold);
    m_lblUserVersion->setText(QString::fromLatin1(AppVersion));
    // The latest version is what the server sent: shown as text, never as markup.
    m_lblLatestVersion->setTextFormat(Qt::PlainText);
    versions->addWidget(m_lblUserVersionDesc, 0, 0);
    versions->addWidget(m_lblUserVersion, 0, 1);
    versions->addWidget(m_lblLatestVersionDesc, 1, 0);
    versions->addWidget(m_lblLatestVersion, 1, 1);
    versions->setColumnStretch(1, 1);
    root->addLayout(versions);

    // The read-only pane whose Base and Text colours ShowState recolours with each status.
    m_me = new QPlainTextEdit(this);
    m_me->setObjectName(QStringLiteral("me"));
    m_me->setReadOnly(true);
    m_me->setFont(MonospaceFont());
    m_me->setMinimumHeight(110);
    root->addWidget(m_me, 1);

    m_actCheckNow = new QAction(this);
    m_actCheckNow->setObjectName(QStringLiteral("actCheckNow"));
    connect(m_actCheckNow, &QAction::triggered, m_check, &TUpdateCheck::CheckNow);
    m_actGoToDownloadPage = new QAction(this);
    m_actGoToDownloadPage->setObjectName(QStringLiteral("actGoToDownloadPage"));
    // Opens the product page, not the address of the version file.
    connect(m_actGoToDownloadPage, &QAction::triggered, this,
            [] { QDesktopServices::openUrl(QUrl(ProductPageUrl(QString::fromLatin1(MakerSite)))); });
    addActions({m_actCheckNow, m_actGoToDownloadPage});
    // This action has no key of its own; the next action binds Escape.
    m_actClose = AddCloseAction(this, QStringLiteral("actClose"), {});
    m_actEsc = AddCloseAction(this, QStringLiteral("actEsc"), QKeySequence(Qt::Key_Escape));

    auto makeButton = [this](const char* name, QAction* act) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        b->setMinimumWidth(90);
        // Each button only triggers its action, so one connection from the action to the check
        // serves the button too.
        connect(b, &QPushButton::clicked, act, &QAction::trigger);
        return b;
    };
    m_btnCheckNow = makeButton("btnCheckNow", m_actCheckNow);
    m_btnGoToDownloadPage = makeButton("btnGoToDownloadPage", m_actGoToDownloadPage);
    m_btnClose = makeButton("btnClose", m_actClose);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_btnCheckNow);
    buttons->addWidget(m_btnGoToDownloadPage);
    buttons->addStretch(1);
    buttons->addWidget(m_btnClose);
    root->addLayout(buttons);

    m_tmCheckUpdate = new QTimer(this);
    m_tmCheckUpdate->setObjectName(QStringLiteral("tmCheckUpdate"));
    // A single shot one second after OpenAndCheck, so the window is on screen before the download
    // starts.
    m_tmCheckUpdate->setInterval(1000);
    m_tmCheckUpdate->setSingleShot(true);
    connect(m_tmCheckUpdate, &QTimer::timeout, m_actCheckNow, &QAction::trigger);

    // A fallback title that SetLang replaces with the translated caption at once.
    setWindowTitle(QStringLiteral("Check for updates"));
    SetLang();
    // Shows the check's starting state before any check has run.
    ShowState();
    SubscribeLangChange(TLangWindow::CheckUpdate, this, [this] { SetLang(); });
}

void TFormCheckUpdate::SetLang()
{
    const TCheckUpdateModuleStrings& s = AppStrings.CheckUpdate;
    setWindowTitle(s.Caption);
    m_actClose->setText(AppStrings.ToolsInfo.actClose);
    m_actClose->setToolTip(AppStrings.ToolsInfo.actClose);
    m_btnClose->setText(AppStrings.ToolsInfo.actClose);
    m_lblUserVersionDesc->setText(s.lblUserVersion);
    m_lblLatestVersionDesc->setText(s.lblLatestVersion);
    m_actCheckNow->setText(s.CheckNow);
    m_btnCheckNow->setText(s.CheckNow);
    m_actGoToDownloadPage->setText(s.btnDownload);
    m_actGoToDownloadPage->setToolTip(s.GoToDownloadPage);
    m_btnGoToDownloadPage->setText(s.btnDownload);
    m_btnGoToDownloadPage->setToolTip(s.GoToDownloadPage);
    UpdateSize();
}

// A designed minimum of 450×270 against a layout minimum of 500×260 gives a window of 500×270.
void TFormCheckUpdate::UpdateSize()
{
    // A fixed-size dialog, widened when a translation's texts need more room.
    setFixedSize(layout()->totalMinimumSize().expandedTo(kDesignedSize));
}

void TFormCheckUpdate::ShowState()
{
    const TStatusColors colors = m_check->Colors();
    QPalette pal = m_me->palette();
    // Base and Text are the roles a QPlainTextEdit paints its background and its text with.
    pal.setColor(QPalette::Base, ToQColor(colors.Background));
    pal.setColor(QPalette::Text, ToQColor(colors.Font));
    m_me->setPalette(pal);
    m_me->setPlainText(m_check->PaneText());
    m_lblLatestVersion->setText(m_check->LatestVersion());
    // The action and its button are kept in step, since the button only triggers the action.
    m_actGoToDownloadPage->setVisible(m_check->DownloadVisible());
    m_btnGoToDownloadPage->setVisible(m_check->DownloadVisible());
    m_actCheckNow->setEnabled(m_check->CheckNowEnabled());
    m_btnCheckNow->setEnabled(m_check->CheckNowEnabled());
}

void TFormCheckUpdate::OpenAndCheck()
{
    // The old status is cleared first, so a reopened window does not show a previous result while
    // the timer waits.
    m_check->ClearStatus();
    // Calling start again restarts the timer, so two openings within one second still give a
    // single check.
    m_tmCheckUpdate->start();
    show();
    raise();
    activateWindow();
}

void TFormCheckUpdate::SetVersionFileUrl(const QString& url)
{
    // The neutral colours carry over to the replacement.
    const TStatusColors neutral = m_check->StatusNone;
    // Deleting the old check also removes its changed connection.
    delete m_check;
    m_check = new TUpdateCheck(url, neutral, this);
    connect(m_check, &TUpdateCheck::changed, this, &TFormCheckUpdate::ShowState);
    // This drops every receiver of triggered on the action, so afterwards only the new check's
    // CheckNow is connected. The button and the timer reach the action through trigger and stay
    // connected.
    disconnect(m_actCheckNow, &QAction::triggered, nullptr, nullptr);
    connect(m_actCheckNow, &QAction::triggered, m_check, &TUpdateCheck::CheckNow);
    // Shows the new check's starting state at once.
    ShowState();
}

void TFormCheckUpdate::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Centred only on the first show, so a moved window keeps its place when it is reopened.
    if (!m_centred) {
        m_centred = true;
        CenterOnOwner(this);
    }
}

} // namespace crvn
