/*
 * Small widget helpers shared by the windows: a framed panel with a bold gradient caption strip
 * above a body layout; centring a window on its owner's window or on the primary screen; a close
 * action bound to a key; tool tips that show rich-looking text literally; and the "text (pattern)"
 * form of a file-dialog filter.
 */
#include "ui/formparts.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTextDocument>
#include <QVBoxLayout>

namespace crvn {

THeaderPanel::THeaderPanel(const QString& objectName, QWidget* parent) : QFrame(parent)
{
    setObjectName(objectName);
    setFrameShape(QFrame::StyledPanel);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);
    m_caption = new QLabel(this);
    m_caption->setObjectName(objectName + QStringLiteral("Caption"));
    m_caption->setContentsMargins(6, 2, 6, 2);
    m_caption->setAutoFillBackground(true);
    m_caption->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; color: #203040; "
                                            "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                            "stop:0 #f4f7f5, stop:1 #d6e2da); border-bottom: 1px solid #b8c8bd; }"));
    outer->addWidget(m_caption);
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(6, 4, 6, 6);
    m_body->setSpacing(2);
    // Stretch factor 1 gives the body all extra height, while the caption keeps its hinted height.
    outer->addLayout(m_body, 1);
}

void THeaderPanel::SetCaption(const QString& caption)
{
    m_caption->setText(caption);
}

QString THeaderPanel::Caption() const
{
    return m_caption->text();
}

void CenterOnOwner(QWidget* window)
{
    QRect area;
    // The owner's top-level window is used, so a child widget as the parent still centres on the
    // whole window.
    if (QWidget* owner = window->parentWidget())
        area = owner->window()->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // With neither an owner nor a screen, the area stays empty and the window is not moved.
    if (area.isEmpty())
        return;
    QRect r = window->frameGeometry();
    r.moveCenter(area.center());
    window->move(r.topLeft());
}

QAction* AddCloseAction(QWidget* window, const QString& objectName, const QKeySequence& key)
{
    auto* act = new QAction(window);
    act->setObjectName(objectName);
    // An empty key adds no shortcut, but the action can still be triggered from code.
    if (!key.isEmpty())
        act->setShortcut(key);
    act->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(act, &QAction::triggered, window, &QWidget::close);
    window->addAction(act);
    return act;
}

QString PlainToolTip(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    // Text Qt would treat as rich, such as "<b>x</b>", is escaped and wrapped in a pre-spaced
    // paragraph, so it shows literally with its line breaks.
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QString DialogFilter(const QString& description, const QString& pattern)
{
    // "Lists" and "*.lst" give "Lists (*.lst)".
    return description + QStringLiteral(" (") + pattern + QLatin1Char(')');
}

} // namespace crvn
