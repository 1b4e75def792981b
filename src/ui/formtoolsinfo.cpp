/*
 * A stay-on-top tool window that shows a read-only, monospaced text report about the tools, built
 * by a background job. The constructor lays out the text pane above a bottom bar with one button.
 * It wires the close, Escape and select-all actions and takes the current language's texts, taking
 * them again through SetLang whenever the language changes. ShowToolsReport empties and shows the
 * window, then runs BuildToolsReport through m_job on a copy of AppParams. On success it writes
 * the tool paths the report found back into AppParams and fills the pane; reportShown tells
 * callers which way the run ended.
 */
#include "ui/formtoolsinfo.h"

#include "core/appparams.h"
#include "lang/appstrings.h"
#include "lang/langswitch.h"
#include "tools/toolsreport.h"
#include "ui/formparts.h"
#include "ui/uiutil.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace crvn {

namespace {

// The window can shrink to 300 by 200 pixels and opens at 720 by 340.
constexpr QSize kMinimumSize(300, 200);
constexpr QSize kDefaultSize(720, 340);
// Passed to BuildToolsReport as the width given to the report's labels.
constexpr int kLabelWidth = 18;

} // namespace

TFormToolsInfo::TFormToolsInfo(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormToolsInfo"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_me = new QPlainTextEdit(this);
    m_me->setObjectName(QStringLiteral("me"));
    m_me->setReadOnly(true);
    // Long lines scroll sideways instead of wrapping, so each report line stays on one screen
    // line.
    m_me->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_me->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_me->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_me->setFont(MonospaceFont());
    root->addWidget(m_me, 1);

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("pnBottom"));
    auto* buttons = new QHBoxLayout(bottom);
    buttons->setContentsMargins(8, 6, 8, 6);
    buttons->addStretch(1);
    m_actClose = AddCloseAction(this, QStringLiteral("actClose"), {});
    m_actEsc = AddCloseAction(this, QStringLiteral("actEsc"), QKeySequence(Qt::Key_Escape));
    m_actSelectAll = new QAction(this);
    m_actSelectAll->setObjectName(QStringLiteral("actSelectAll"));
    m_actSelectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    // With WindowShortcut, Ctrl+A selects the pane's text from anywhere in this window, not only
    // when the pane has focus.
    m_actSelectAll->setShortcutContext(Qt::WindowShortcut);
    connect(m_actSelectAll, &QAction::triggered, m_me, &QPlainTextEdit::selectAll);
    addAction(m_actSelectAll);
    m_btnClose = new QPushButton(bottom);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    QFont buttonFont = font();
    buttonFont.setPointSize(8);
    m_btnClose->setFont(buttonFont);
    m_btnClose->setMinimumWidth(90);
    // The button triggers m_actClose instead of acting itself, so the button and the action share
    // one handler.
    connect(m_btnClose, &QPushButton::clicked, m_actClose, &QAction::trigger);
    buttons->addWidget(m_btnClose);
    root->addWidget(bottom);

    setMinimumSize(kMinimumSize);
    resize(kDefaultSize);
    SetLang();
    SubscribeLangChange(TLangWindow::ToolsInfo, this, [this] { SetLang(); });
}

void TFormToolsInfo::SetLang()
{
    const TToolsInfoModuleStrings& s = AppStrings.ToolsInfo;
    setWindowTitle(s.Caption);
    m_actClose->setText(s.actClose);
    m_actClose->setToolTip(s.actClose);
    m_btnClose->setText(s.actClose);
}

QString TFormToolsInfo::Text() const
{
    return m_me->toPlainText();
}

void TFormToolsInfo::ShowToolsReport()
{
    m_me->clear();
    show();
    raise();
    // The builder works on this copy taken now, not on AppParams itself; results come back only
    // through the TReport.
    TAppParams params = AppParams;
    m_job.Request(
        [params]() mutable {
            TReport r;
            r.Text = BuildToolsReport(kLabelWidth, params);
            r.FFmpeg = params.ffmpeg;
            r.MediaInfoDll = params.MediaInfoDll;
            return r;
        },
        [this](const TJobResult<TReport>& r) {
            // On failure the window hides before the error box opens, and callers learn through
            // reportShown(false) that no report was shown.
            if (r.Failed()) {
                hide();
                Ask::Message(parentWidget(), QMessageBox::Critical, r.Error);
                emit reportShown(false);
                return;
            }
            // The tools are used from where they were found now.
            AppParams.ffmpeg = r.Value.FFmpeg;
            AppParams.MediaInfoDll = r.Value.MediaInfoDll;
            // Carriage-return plus newline pairs are turned into single newlines before the pane
            // takes the text.
            m_me->setPlainText(QString(r.Value.Text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
            emit reportShown(true);
        });
}

void TFormToolsInfo::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Centring happens only on the first show; later shows leave the window where it was.
    if (!m_centred) {
        m_centred = true;
        CenterOnOwner(this);
    }
}

} // namespace crvn
