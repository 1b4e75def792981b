/*
 * A strip under a table view that paints one text per visible column, centred under that column; a
 * callback supplies the text for each logical column. The constructor connects every header signal
 * that moves, resizes or adds columns, plus horizontal scrolling and changes to the row header, to
 * a plain repaint. paintEvent then works out every cell from the header's current geometry, so the
 * footer keeps no layout state of its own.
 */
#include "ui/gridfooter.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

namespace crvn {

TGridFooter::TGridFooter(QTableView* view, std::function<QString(int)> text, QWidget* parent)
    : QWidget(parent), m_view(view), m_text(std::move(text)), m_color(228, 228, 228)
{
    setObjectName(QStringLiteral("ngFooter"));
    QHeaderView* h = view->horizontalHeader();
    const auto repaint = [this] { update(); };
    connect(h, &QHeaderView::sectionResized, this, repaint);
    connect(h, &QHeaderView::sectionMoved, this, repaint);
    connect(h, &QHeaderView::geometriesChanged, this, repaint);
    connect(h, &QHeaderView::sectionCountChanged, this, repaint);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    connect(view->verticalHeader(), &QHeaderView::geometriesChanged, this, repaint);
}

QSize TGridFooter::sizeHint() const
{
    // The height is one text line plus 8 pixels; the width of 100 is only a hint.
    return {100, fontMetrics().height() + 8};
}

void TGridFooter::SetFooterColor(const QColor& color)
{
    m_color = color;
    update();
}

void TGridFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_color);
    p.setPen(QColor(200, 200, 200));
    p.drawLine(0, 0, width(), 0);
    const QHeaderView* h = m_view->horizontalHeader();
    // The header's sections start after the row indicator and the view's frame.
    const int origin = m_view->viewport()->mapTo(parentWidget(), QPoint(0, 0)).x() - x();
    const int vh = m_view->verticalHeader()->isVisible() ? m_view->verticalHeader()->width() : 0;
    if (vh > 0)
        p.fillRect(QRect(0, 1, origin, height() - 1), m_color);
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c))
            continue;
        const QString text = m_text(c);
        // Example: with origin 12 and a column scrolled 30 pixels past the left edge, x is -18;
        // the clip below then starts at 12, so the text never draws into the area left of the
        // columns.
        const int x = origin + h->sectionViewportPosition(c);
        const QRect cell(x, 1, h->sectionSize(c), height() - 1);
        // Cells wholly left of the columns or right of the footer are skipped, divider line
        // included.
        if (cell.right() < origin || cell.left() > width())
            continue;
        p.setPen(QColor(200, 200, 200));
        p.drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
        if (text.isEmpty())
            continue;
        p.setPen(palette().color(QPalette::WindowText));
        p.setClipRect(QRect(qMax(cell.left(), origin), cell.top(), cell.width(), cell.height()));
        p.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignCenter, text);
        p.setClipping(false);
    }
}

} // namespace crvn
