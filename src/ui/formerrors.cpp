/*
 * Builds the errors window: an unwrapped, editable monospace text pane above a row of three
 * buttons, each tied to a window action. A batch drives it in order. ResetLog empties the pane and
 * resets the caption, AppendRecord adds each error record, and SetErrorCount puts the count in the
 * caption. SetLang re-reads the string tables and reapplies the caption from the stored count, so
 * a language switch keeps the "(N)" suffix. ShowOver places the window over its owner once and
 * raises it, and SaveLog writes whatever the pane holds now.
 */
#include "ui/formerrors.h"

#include "batch/errorlog.h"
#include "core/appparams.h"
#include "lang/appstrings.h"
#include "lang/langswitch.h"
#include "ui/formprogress.h"
#include "ui/uiutil.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace crvn {

namespace {

// The button gets no text of its own. It copies the action's text each time the action changes, so
// SetLang only has to set the actions. A click triggers the action, so the button and any shortcut
// share one path.
QPushButton* BoundButton(QWidget* parent, QAction* action, const char* name)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    QObject::connect(b, &QPushButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::changed, b, [b, action] { b->setText(action->text()); });
    return b;
}

} // namespace

// Only a close box: no minimise or maximise buttons.
TFormErrors::TFormErrors(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FormErrors"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setMinimumSize(400, 200);
    resize(720, 420);

    m_me = new QPlainTextEdit(this);
    m_me->setObjectName(QStringLiteral("me"));
    m_me->setFrameShape(QFrame::NoFrame);
    m_me->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_me->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_me->setFont(MonospaceFont());

    const auto action = [this](const char* name) {
        auto* a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        addAction(a);
        return a;
    };
    m_actClearLog = action("actClearLog");
    m_actSaveLog = action("actSaveLog");
    m_actClose = action("actClose");
    m_actEsc = action("actEsc");
    // Escape works only while this window is active. It closes the window just as the Close button
    // does.
    m_actEsc->setShortcut(Qt::Key_Escape);
    m_actEsc->setShortcutContext(Qt::WindowShortcut);
    connect(m_actClearLog, &QAction::triggered, this, &TFormErrors::ClearLog);
    connect(m_actSaveLog, &QAction::triggered, this, &TFormErrors::SaveLog);
    connect(m_actClose, &QAction::triggered, this, &QWidget::close);
    connect(m_actEsc, &QAction::triggered, this, &QWidget::close);
    m_btnClearLog = BoundButton(this, m_actClearLog, "btnClearLog");
    m_btnSaveLog = BoundButton(this, m_actSaveLog, "btnSaveLog");
    m_btnClose = BoundButton(this, m_actClose, "btnClose");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_btnClearLog);
    buttons->addWidget(m_btnSaveLog);
    buttons->addStretch(1);
    buttons->addWidget(m_btnClose);
    auto* main = new QVBoxLayout(this);
    main->addWidget(m_me, 1);
    main->addLayout(buttons);
    SetLang();
    SubscribeLangChange(TLangWindow::Errors, this, [this] { SetLang(); });
}

void TFormErrors::SetLang()
{
    const TErrorsModuleStrings& tx = AppStrings.Errors;
    m_actClearLog->setText(tx.actClearLog);
    m_actSaveLog->setText(tx.actSaveLog);
    m_actClose->setText(tx.actClose);
    // Reapplying the stored count picks the caption in the new language. With 3 errors it becomes
    // Main.Errors + " (3)"; with 0 it becomes Errors.Caption.
    SetErrorCount(m_errorCount);
}

void TFormErrors::ResetLog()
{
    m_me->clear();
    m_errorCount = 0;
    setWindowTitle(AppStrings.Errors.Caption);
}

void TFormErrors::AppendRecord(const QStringList& lines)
{
    m_me->appendPlainText(lines.join(QLatin1Char('\n')));
}

void TFormErrors::SetErrorCount(int count)
{
    m_errorCount = count;
    setWindowTitle(count > 0 ? AppStrings.Main.Errors + QStringLiteral(" (%1)").arg(count) : AppStrings.Errors.Caption);
}

void TFormErrors::ShowOver(QWidget* over)
{
    // The window is centred only the first time, and only when there is an owner; later calls keep
    // the place the user moved it to. For example, a 720×420 window over an owner centred at
    // (800,500) goes to (440,290).
    if (!m_placed && over) {
        move(over->frameGeometry().center() - QPoint(width() / 2, height() / 2));
        m_placed = true;
    }
    show();
    RaiseWindow(this);
}

QString TFormErrors::Text() const
{
    return m_me->toPlainText();
}

void TFormErrors::ClearLog()
{
    m_me->clear();
}

void TFormErrors::SaveLog()
{
    QString name =
        Ask::SaveFileName(this, AppStrings.Errors.actSaveLog, AppDir() + QStringLiteral("/Corvana_Errors.log"),
                          AppStrings.Errors.dlgSaveLogFilter + QStringLiteral(" (*.log)"));
    if (name.isEmpty())
        return;
    // Only a name without an extension gets ".log". "errors.txt" is kept as it is, and "errors"
    // becomes "errors.log".
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".log");
    // SaveErrorsLog reports a failure by throwing. Its message is shown, and the window and its
    // text stay as they were.
    try {
        SaveErrorsLog(name, Text());
    } catch (const std::exception& e) {
        Ask::Message(this, QMessageBox::Critical, QString::fromLocal8Bit(e.what()));
    }
}

} // namespace crvn
