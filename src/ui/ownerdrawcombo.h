#pragma once
/// Combo boxes that paint every entry in its own colours, with a gradient fill, bold entries, line breaks and
/// tab stops: the profile list and the resolution list of the settings panel.

#include "core/types.h"
#include "settings/profilelist.h"

#include <QComboBox>
#include <QStyledItemDelegate>
#include <functional>

namespace crvn {

/// How one entry is painted.
struct TDrawnEntry
{
    TEntryColors Colors;
    bool Bold = false;
    bool operator==(const TDrawnEntry&) const = default;
};

QColor ToQColor(TColor c);
TColor FromQColor(const QColor& c);

/// The colours of a resolution list entry: percentages, wide and standard screens and "Custom" stand out.
TDrawnEntry ResolutionEntryStyle(int entry, const QString& text);

/// The style of a profile combo entry: entry 1 (the encoder defaults) bold, colours from the profile.
TDrawnEntry ProfileEntryStyle(int entry, const std::vector<TProfileInfo>& list = ProfileList);

class TOwnerDrawCombo : public QComboBox
{
    Q_OBJECT
public:
    using TStyleFn = std::function<TDrawnEntry(int entry, const QString& text)>;

    /// Entries are 26 pixels high (more for a name of several lines); up to 14 show in the drop-down list.
    explicit TOwnerDrawCombo(TStyleFn style, QWidget* parent = nullptr);

    TDrawnEntry EntryStyle(int entry) const;
    /// The height of an entry in the open list.
    int EntryHeightFor(int entry) const;
    /// Paints one entry into r: inside the open list, or in the closed box.
    void PaintEntry(QPainter* p, const QRect& r, int entry, bool selected, bool listOpen) const;

    static constexpr int EntryHeight = 26;
    static constexpr int VisibleEntries = 14;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TStyleFn m_style;
};

/// Paints the entries of a TOwnerDrawCombo's list.
class TOwnerDrawDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TOwnerDrawDelegate(TOwnerDrawCombo* combo);
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TOwnerDrawCombo* m_combo;
};

} // namespace crvn
