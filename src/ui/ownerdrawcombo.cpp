/*
 * Draws combo box entries by hand. A style function chosen for each box maps an entry's index and
 * text to background and text colours plus boldness. TOwnerDrawCombo paints through it both the
 * closed box and, via TOwnerDrawDelegate, every row of the open list. PaintEntry is the one
 * painter for both places; the delegate only decides selection and asks the combo for row heights.
 * ResolutionEntryStyle and ProfileEntryStyle are the two ready-made style functions, and ToQColor
 * and FromQColor convert between TColor and QColor for the gradients.
 */
#include "ui/ownerdrawcombo.h"

#include <QAbstractItemView>
#include <QLinearGradient>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTextOption>

namespace crvn {

QColor ToQColor(TColor c)
{
    return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c));
}

TColor FromQColor(const QColor& c)
{
    return RGBColor(c.red(), c.green(), c.blue());
}

TDrawnEntry ResolutionEntryStyle(int entry, const QString& text)
{
    const auto grey = [](int v) { return RGBColor(v, v, v); };
    // The default is light grey with black text, bold for entries 0 and 1.
    TDrawnEntry d{{grey(248), RGBColor(0, 0, 0)}, entry <= 1};
    bool wide = false;
    bool standard = false;
    // A text with a percent sign only gets the pale yellow fill and is never checked for aspect
    // ratios, so it keeps the black text.
    if (text.contains(QLatin1Char('%'))) {
        d.Colors.Background = RGBColor(251, 244, 198);
    } else {
        wide = text.contains(QLatin1String("16:9")) || text.contains(QLatin1String("16/9"));
        // Example: "640x480 (4:3)" contains "64" and so is not standard, while "800x600 (4:3)" is.
        standard = (text.contains(QLatin1String("4:3")) || text.contains(QLatin1String("4/3"))) &&
                   !text.contains(QLatin1String("64"));
    }
    // Entry 1 takes priority over the aspect checks and also replaces a percent fill.
    if (entry == 1)
        d.Colors = {grey(91), grey(220)};
    else if (wide)
        d.Colors = {RGBColor(67, 126, 90), grey(240)};
    else if (standard)
        d.Colors = {RGBColor(232, 193, 193), grey(20)};
    return d;
}

TDrawnEntry ProfileEntryStyle(int entry, const std::vector<TProfileInfo>& list)
{
    // Entries 0 and 1 have no profile; entry n from 2 on maps to list[n-2], so entry 3 reads
    // list[1], and an index past the list gives nullptr.
    const TProfileInfo* profile = entry >= 2 && entry - 2 < int(list.size()) ? &list[std::size_t(entry - 2)] : nullptr;
    return {ProfileEntryColors(entry, profile), entry == 1};
}

TOwnerDrawCombo::TOwnerDrawCombo(TStyleFn style, QWidget* parent) : QComboBox(parent), m_style(std::move(style))
{
    // A plain list popup: styles that open the list as a menu over the box ignore the visible-entry count.
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    setItemDelegate(new TOwnerDrawDelegate(this));
    // The minimum height below: with a 16-pixel line spacing, max(26, 34) + 6 gives 40.
    setMaxVisibleItems(VisibleEntries);
    // Room for a two-line name in the closed box as well.
    setMinimumHeight(std::max(EntryHeight, 2 * fontMetrics().lineSpacing() + 2) + 6);
}

int TOwnerDrawCombo::EntryHeightFor(int entry) const
{
    // 26 pixels, or more where the font's lines of a multi-line name would not fit.
    const int lines = int(itemText(entry).count(QLatin1Char('\n'))) + 1;
    // Example: a two-line name with a 16-pixel line spacing gets max(26, 2*16+4) = 36; a one-line
    // name always gets 26, whatever the font.
    return lines == 1 ? EntryHeight : std::max(EntryHeight, lines * fontMetrics().lineSpacing() + 4);
}

TDrawnEntry TOwnerDrawCombo::EntryStyle(int entry) const
{
    // Without a style function every entry gets TDrawnEntry's default values.
    return m_style ? m_style(entry, itemText(entry)) : TDrawnEntry{};
}

void TOwnerDrawCombo::PaintEntry(QPainter* p, const QRect& r, int entry, bool selected, bool listOpen) const
{
    // currentIndex() is -1 on an empty box, so the closed box then shows nothing beyond its frame.
    if (entry < 0 || entry >= count())
        return;
    const TDrawnEntry st = EntryStyle(entry);
    TColor fill = st.Colors.Background;
    QColor text = ToQColor(st.Colors.Text);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    // Selected rows take the palette's highlight colours, with the gradient running from the
    // highlight down to a ShadeColor step of -15; other rows run from a step of +4 down to the
    // entry's own fill.
    if (selected) {
        fill = FromQColor(palette().color(QPalette::Highlight));
        text = palette().color(QPalette::HighlightedText);
        g.setColorAt(0, ToQColor(fill));
        g.setColorAt(1, ToQColor(ShadeColor(fill, -15)));
    } else {
        g.setColorAt(0, ToQColor(ShadeColor(fill, 4)));
        g.setColorAt(1, ToQColor(fill));
    }
    p->save();
    p->fillRect(r, g);
    // Only rows in the open list get a top line, which separates neighbouring entries.
    if (listOpen) {
        p->setPen(ToQColor(ShadeColor(fill, -6)));
        p->drawLine(r.topLeft(), r.topRight());
    }
    QFont f = font();
    f.setBold(st.Bold);
    p->setFont(f);
    p->setPen(text);
    const QString t = itemText(entry);
    QTextOption o;
    // Tab stops every three average character widths let the tab-separated parts of names line up.
    o.setTabStopDistance(3.0 * QFontMetricsF(f).averageCharWidth());
    const bool multiLine = t.contains(QLatin1Char('\n'));
    o.setWrapMode(multiLine ? QTextOption::WordWrap : QTextOption::NoWrap);
    o.setAlignment(multiLine ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignLeft | Qt::AlignVCenter);
    // The text sits 4 pixels in from the left, 2 from the right, and 1 or 2 from the top.
    QRectF tr = QRectF(r).adjusted(4, listOpen ? 2 : 1, -2, 0);
    if (multiLine) {
        // Centre the block of lines when it fits, so two-line names sit like one-line ones.
        const qreal h = QFontMetricsF(f).lineSpacing() * (t.count(QLatin1Char('\n')) + 1);
        if (h < tr.height())
            tr.setTop(tr.top() + (tr.height() - h) / 2);
    }
    // The clip keeps the wrapped text of a long name inside its own row.
    p->setClipRect(r);
    p->drawText(tr, t, o);
    p->restore();
}

void TOwnerDrawCombo::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // With the text and icon blanked, the style draws only the frame and arrow; PaintEntry then
    // paints the current entry into the edit-field rectangle.
    opt.currentText.clear();
    opt.currentIcon = QIcon();
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    const QRect r = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    PaintEntry(&p, r, currentIndex(), false, false);
}

TOwnerDrawDelegate::TOwnerDrawDelegate(TOwnerDrawCombo* combo) : QStyledItemDelegate(combo), m_combo(combo) {}

void TOwnerDrawDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Hover counts as selected, so the entry under the mouse lights up as the mouse moves.
    const bool selected =
        option.state.testFlag(QStyle::State_Selected) || option.state.testFlag(QStyle::State_MouseOver);
    m_combo->PaintEntry(p, option.rect, index.row(), selected, true);
}

QSize TOwnerDrawDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // Only the height is replaced; the width stays the base delegate's.
    s.setHeight(m_combo->EntryHeightFor(index.row()));
    return s;
}

} // namespace crvn
