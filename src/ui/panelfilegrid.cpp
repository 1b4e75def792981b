/*
 * Shows a TFileList model as a table, with a row indicator on the left and a TGridFooter of column
 * totals underneath. The panel owns the view, a delegate that greys unchecked rows and colours
 * status words, the checkable column-visibility actions with the menus built from them, and an
 * icon cache keyed by file type that the list reaches through SetIconLookup. Header clicks sort
 * the list, dragging the row indicator moves rows in the list itself, and most user changes end in
 * the Changed signal. Layout and ApplyLayout turn column order, widths, visibility, font, row
 * height and switches into a TGridLayout record and back; the constructor applies a default record
 * last.
 */
#include "ui/panelfilegrid.h"

#include "core/appparams.h"
#include "filelist/filelist.h"
#include "lang/appstrings.h"
#include "ui/gridfooter.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeDatabase>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

namespace crvn {

namespace {

// Used by the row indicator and the footer; the same values appear in the header's style sheet, so
// all three match.
const QColor HeaderColor(228, 228, 228);
const QColor HeaderLineColor(200, 200, 200);

// The four groups of the column menu, separated by lines.
constexpr std::array<std::array<int, 13>, 4> ColumnMenuGroups{{
    {colNo, colIcon, colDirectory, colSize, colDuration, -1, -1, -1, -1, -1, -1, -1, -1},
    {colVideo, colVideoCodec, colVideoCodecID, colVideoProfile, colVideoBitrate, colVideoWidth, colVideoHeight,
     colVideoResolution, colVideoDisplayAspect, colVideoFPS, colVideoScanType, colVideoBpp, colVideoStreamSize},
    {colAudio, colAudioCodec, colAudioCodecID, colAudioProfile, colAudioBitrate, colAudioChannels, colAudioSampling,
     colAudioStreamSize, -1, -1, -1, -1, -1},
    {colStatus, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
}};

// Builds an action name from the column's name by replacing its first character with 'C' and
// wrapping it in "act" and "Visible", so a name "xyz" gives "actCyzVisible"; the name needs at
// least one character.
QString ColumnActionName(int column)
{
    QString name = QString::fromLatin1(GridColumns[column].Name);
    name[0] = QLatin1Char('C');
    return QStringLiteral("act") + name + QStringLiteral("Visible");
}

/// The column's caption in the menus: the header text without its unit and leading blank.
QString ColumnMenuCaption(int column)
{
    // The icon column has its own menu text instead of a header caption.
    if (column == colIcon)
        return AppStrings.Main.colIcon;
    QString s = FileListColumnCaption(column);
    // The unit's length is cut from the end before trimming: with a three-character unit the last
    // three characters go, and trimmed() then drops the blank that came before them.
    s.chop(qsizetype(qstrlen(FileListColumns[size_t(column)].Unit)));
    return s.trimmed();
}

/// Colours the cells: unchecked rows that are not selected look greyed, status words take the batch's colours,
/// and the icon column shows the icon alone.
class TGridDelegate : public QStyledItemDelegate
{
public:
    // The delegate reads the list and the icon cache through this reference; the panel is also its
    // Qt parent, so the delegate is deleted with it.
    TGridDelegate(TPanelFileGrid& grid) : QStyledItemDelegate(&grid), m_grid(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const TFileList& list = m_grid.List();
        const int row = index.row();
        // The icon cell's data is an index into the panel's icon cache. Its text is cleared so
        // only the icon shows, and an invalid value leaves the cell empty.
        if (index.column() == colIcon) {
            const QVariant icon = list.Cell(row, colIcon);
            option->text.clear();
            if (icon.isValid()) {
                option->icon = m_grid.Icon(icon.toInt());
                option->features |= QStyleOptionViewItem::HasDecoration;
                option->decorationAlignment = Qt::AlignCenter;
                option->decorationPosition = QStyleOptionViewItem::Top;
                option->displayAlignment = Qt::AlignCenter;
            }
        }
        const bool selected = option->state.testFlag(QStyle::State_Selected);
        // Selection takes priority over the unchecked look, so selected unchecked rows still show
        // the highlight.
        if (!selected && !list.IsChecked(row)) {
            option->backgroundBrush = option->palette.color(QPalette::Button);
            option->palette.setColor(QPalette::Text, option->palette.color(QPalette::Disabled, QPalette::Text));
        }
        if (index.column() == colStatus) {
            const QString s = option->text;
            const TMainModuleStrings& m = AppStrings.Main;
            // All bits set marks that no status colour was chosen; any other status text keeps the
            // colour already set.
            TColor c = 0xFFFFFFFF;
            if (s == m.Done || s == m.OK_Renamed || s == m.OK_Overwritten)
                c = AppParams.ColorOK;
            else if (s == m.Error || s == m.Aborted)
                c = AppParams.ColorError;
            // TColor holds red in its low byte, then green, then blue.
            if (c != 0xFFFFFFFF)
                option->palette.setColor(QPalette::Text, QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
        }
    }

private:
    TPanelFileGrid& m_grid;
};

/// The row indicator: a narrow column left of the rows marking the current row; dragging it moves rows.
class TRowIndicator : public QHeaderView
{
public:
    // Installed as the view's vertical header, so its sections are the rows.
    explicit TRowIndicator(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {}

protected:
    void paintSection(QPainter* p, const QRect& rect, int logicalIndex) const override
    {
        p->fillRect(rect, HeaderColor);
        p->setPen(HeaderLineColor);
        p->drawLine(rect.topRight(), rect.bottomRight());
        p->drawLine(rect.bottomLeft(), rect.bottomRight());
        // The header's parent is the table view it was created for.
        const auto* view = static_cast<const QTableView*>(parentWidget());
        if (view && view->currentIndex().isValid() && view->currentIndex().row() == logicalIndex) {
            const QPoint c = rect.center();
            QPolygon tri;
            // A small right-pointing triangle, 4 pixels wide and 8 high, centred in the current
            // row's section.
            tri << QPoint(c.x() - 2, c.y() - 4) << QPoint(c.x() + 2, c.y()) << QPoint(c.x() - 2, c.y() + 4);
            p->setBrush(Qt::black);
            p->setPen(Qt::NoPen);
            p->drawPolygon(tri);
        }
    }
    // Every row section asks for 12 pixels of width.
    QSize sectionSizeFromContents(int) const override { return {12, defaultSectionSize()}; }
};

} // namespace

TPanelFileGrid::TPanelFileGrid(TFileList& list, QWidget* parent) : QWidget(parent), m_list(list)
{
    setObjectName(QStringLiteral("pnGridBg"));
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("ng"));
    // The view takes over the custom header as its child.
    m_view->setVerticalHeader(new TRowIndicator(m_view));
    m_view->setModel(&m_list);
    m_view->setItemDelegate(new TGridDelegate(*this));
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Whole rows are selected, never single cells, and Ctrl and Shift clicks extend the selection.
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setWordWrap(false);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    QPalette pal = m_view->palette();
    // Active and inactive highlights differ so focus shows; the highlighted text stays black in
    // both.
    pal.setColor(QPalette::Active, QPalette::Highlight, QColor(186, 214, 199));
    pal.setColor(QPalette::Inactive, QPalette::Highlight, QColor(223, 236, 228));
    pal.setColor(QPalette::HighlightedText, Qt::black);
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    // The grid lines take the palette's mid colour (a style sheet would slow every cell's drawing).
    pal.setColor(QPalette::Mid, QColor(234, 234, 234));
    m_view->setPalette(pal);

    QHeaderView* h = m_view->horizontalHeader();
    h->setHighlightSections(false);
    h->setSectionsClickable(true);
    h->setSortIndicatorShown(false);
    h->setContextMenuPolicy(Qt::CustomContextMenu);
    h->setMinimumSectionSize(8);
    h->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: rgb(228, 228, 228); border: none; "
                                    "border-right: 1px solid rgb(200, 200, 200); "
                                    "border-bottom: 1px solid rgb(200, 200, 200); padding: 0 2px; }"));
    QHeaderView* v = m_view->verticalHeader();
    v->setSectionResizeMode(QHeaderView::Fixed);
    // 12 pixels matches the row indicator's size hint.
    v->setFixedWidth(12);
    v->setDefaultSectionSize(20);
    v->setMinimumSectionSize(MinRowHeight);

    // The footer asks the list for each column's text at paint time, so a repaint is all it needs
    // after totals change.
    m_footer = new TGridFooter(m_view, [this](int c) { return m_list.Footer(c); }, this);
    m_footer->SetFooterColor(HeaderColor);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);

    BuildColumnActions();
    m_popColumns = CreateColumnsMenu(this, QStringLiteral("popColumns"));

    // FooterChanged only asks for a repaint; the footer fetches the new totals itself.
    connect(&m_list, &TFileList::FooterChanged, m_footer, qOverload<>(&QWidget::update));
    connect(&m_list, &TFileList::IconsCleared, this, &TPanelFileGrid::ClearIcons);
    // The list gets icon indices through this callback, which fills the type cache.
    m_list.SetIconLookup([this](const QString& f) { return IconIndex(f); });

    connect(h, &QHeaderView::customContextMenuRequested, this,
            [this, h](const QPoint& pos) { m_popColumns->popup(h->mapToGlobal(pos)); });
    connect(m_view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { emit ContextMenuRequested(m_view->viewport()->mapToGlobal(pos)); });
    // Each shown width is remembered as a view property named after the column. Hiding a column
    // reports size 0, which is skipped, so the last visible width survives for Layout.
    connect(h, &QHeaderView::sectionResized, this, [this](int c, int, int size) {
        if (size > 0)
            m_view->setProperty(GridColumns[c].Name, size);
    });
    // Image columns do not sort. A click on the column already sorted ascending flips it to
    // descending; any other click sorts ascending, so three clicks on one column give ascending,
    // descending, ascending.
    connect(h, &QHeaderView::sectionClicked, this, [this](int column) {
        if (FileListColumns[size_t(column)].Kind == TCellKind::Image)
            return;
        m_sortOrder = (m_sortColumn == column && m_sortOrder == Qt::AscendingOrder) ? Qt::DescendingOrder
                                                                                     : Qt::AscendingOrder;
        m_sortColumn = column;
        m_list.sort(column, m_sortOrder);
        emit Changed();
    });
    // Dragging a row indicator moves the row in the list; the header itself keeps its plain order.
    connect(v, &QHeaderView::sectionMoved, this, [this, v](int, int from, int to) {
        {
            // The header's own move is undone with its signals blocked, so this handler is not
            // entered again and the header keeps its plain order while the model row moves.
            const QSignalBlocker block(v);
            v->moveSection(to, from);
        }
        // Qt counts the destination before the row is taken out, so a move down passes one
        // further: from 2 to 5 passes 6, while from 5 to 2 passes 2.
        m_list.moveRows({}, from, 1, {}, to > from ? to + 1 : to);
        // The moved row becomes current and selected at its new place.
        SelectRow(to);
        emit Changed();
    });
    // A click may open a file from the icon column, and it always reports a change.
    connect(m_view, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        OnIconClicked(i);
        emit Changed();
    });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    emit RowSelected(current.row());
            });
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { emit Changed(); });
    connect(&m_list, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& tl, const QModelIndex& br) {
                // Only edits whose column range includes colActive count as a change.
                if (tl.column() <= colActive && br.column() >= colActive)
                    emit Changed();
            });
    // Defaults are applied last, once the actions and the footer exist, because ApplyLayout
    // updates both.
    ApplyLayout(TGridLayout{});
}

void TPanelFileGrid::BuildColumnActions()
{
    // Each group is padded with -1 to its fixed 13 slots, and those slots are skipped. Columns
    // listed in no group get no action, so code that reads m_columnActions checks for null.
    for (const auto& group : ColumnMenuGroups) {
        for (int c : group) {
            if (c < 0)
                continue;
            auto* a = new QAction(this);
            a->setObjectName(ColumnActionName(c));
            a->setCheckable(true);
            // SetColumnVisible may force the column back on, and in that case it also checks the
            // action again before listeners are told.
            connect(a, &QAction::triggered, this, [this, c](bool checked) {
                SetColumnVisible(c, checked);
                emit ColumnVisibilityChanged(c);
            });
            m_columnActions[size_t(c)] = a;
        }
    }
}

// This may be called for several menus; they all share the same action objects, so a check shows
// the same in each.
QMenu* TPanelFileGrid::CreateColumnsMenu(QWidget* parent, const QString& objectName)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(objectName);
    bool first = true;
    for (const auto& group : ColumnMenuGroups) {
        if (!first)
            menu->addSeparator();
        first = false;
        for (int c : group)
            if (c >= 0)
                menu->addAction(m_columnActions[size_t(c)]);
    }
    // Checks are taken from the view just before the menu shows, unless the panel is busy updating
    // its controls.
    connect(menu, &QMenu::aboutToShow, this, [this] {
        if (!m_updatingControls)
            RefreshColumnChecks();
    });
    return menu;
}

void TPanelFileGrid::RefreshColumnChecks()
{
    for (int c = 0; c < GridColumnCount; ++c)
        if (QAction* a = m_columnActions[size_t(c)])
            a->setChecked(!m_view->isColumnHidden(c));
}

void TPanelFileGrid::SetColumnVisible(int column, bool visible)
{
    // A column that cannot be hidden is shown, whatever was asked.
    if (!GridColumns[column].CanHide)
        visible = true;
    m_view->setColumnHidden(column, !visible);
    if (QAction* a = m_columnActions[size_t(column)])
        a->setChecked(visible);
    // The footer repaints because its cells follow the visible columns.
    m_footer->update();
}

QList<int> TPanelFileGrid::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& i : m_view->selectionModel()->selectedRows())
        rows << i.row();
    // The rows come back in ascending order, whatever order they were selected in.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int TPanelFileGrid::CurrentRow() const
{
    const QModelIndex i = m_view->currentIndex();
    // -1 when there is no current index or it lies outside the list.
    return i.isValid() && m_list.IsValidRowIndex(i.row()) ? i.row() : -1;
}

void TPanelFileGrid::SelectRow(int row)
{
    if (!m_list.IsValidRowIndex(row))
        return;
    // Selects the whole row and moves the current index to its file-name cell in one step, which
    // also fires currentRowChanged.
    m_view->selectionModel()->setCurrentIndex(m_list.index(row, colFileName),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

TGridLayout TPanelFileGrid::Layout() const
{
    TGridLayout g;
    const QHeaderView* h = m_view->horizontalHeader();
    for (int c = 0; c < GridColumnCount; ++c) {
        TGridColumnLayout& col = g.Columns[size_t(c)];
        // Positions are visual indexes, while widths and visibility belong to logical columns.
        col.Position = h->visualIndex(c);
        col.Visible = !h->isSectionHidden(c);
        // A hidden section reports no size; keep the width it had.
        col.Width = col.Visible ? h->sectionSize(c) : m_view->property(GridColumns[c].Name).toInt();
        // Example: a column never shown has no stored width, so the property reads 0 and the
        // column's default width from GridColumns is used.
        if (col.Width <= 0)
            col.Width = GridColumns[c].Width;
    }
    g.Font = TFontParams{m_view->font().family(), m_view->font().pointSize()};
    // The header height is worked out from the font size, not read from the header.
    g.HeaderHeight = HeaderHeightForFontSize(g.Font.Size);
    g.RowHeight = m_view->verticalHeader()->defaultSectionSize();
    g.GridLines = m_view->showGrid();
    g.RowIndicator = !m_view->verticalHeader()->isHidden();
    g.Footer = !m_footer->isHidden();
    g.AllowRowMoving = m_view->verticalHeader()->sectionsMovable();
    g.AllowColumnMoving = h->sectionsMovable();
    return g;
}

void TPanelFileGrid::ApplyLayout(const TGridLayout& grid)
{
    QHeaderView* h = m_view->horizontalHeader();
    for (int c = 0; c < GridColumnCount; ++c) {
        const TGridColumnLayout& col = grid.Columns[size_t(c)];
        m_view->setProperty(GridColumns[c].Name, col.Width);
        // Every column is unhidden before resizing so each section takes its width; visibility is
        // applied only after the moves.
        m_view->setColumnHidden(c, false);
        h->resizeSection(c, col.Width);
    }
    // Positions go in visual order so each move lands where the record says.
    std::array<int, GridColumnCount> byPos{};
    // byPos maps each visual slot to a logical column. Positions are clamped into range; if two
    // columns claim one slot the later column wins, and a slot nobody claims keeps column 0.
    for (int c = 0; c < GridColumnCount; ++c)
        byPos[size_t(std::clamp(grid.Columns[size_t(c)].Position, 0, GridColumnCount - 1))] = c;
    // Slots are filled from left to right, so each move only shifts slots to its right. Example:
    // if column 7 belongs at 0, moveSection(visualIndex(7), 0) puts it there before slot 1 is
    // placed.
    for (int pos = 0; pos < GridColumnCount; ++pos)
        h->moveSection(h->visualIndex(byPos[size_t(pos)]), pos);
    for (int c = 0; c < GridColumnCount; ++c)
        SetColumnVisible(c, grid.Columns[size_t(c)].Visible);

    // Font size and row height are clamped to the list's limits before use.
    const int size = std::clamp(grid.Font.Size, MinListFontSize, MaxListFontSize);
    const QFont font(grid.Font.Name, size);
    m_view->setFont(font);
    h->setFont(font);
    m_footer->setFont(font);
    // The header's height is fixed to the value derived from the clamped size, the same rule
    // Layout reports.
    h->setFixedHeight(HeaderHeightForFontSize(size));
    m_view->verticalHeader()->setDefaultSectionSize(std::clamp(grid.RowHeight, MinRowHeight, MaxRowHeight));
    m_view->setShowGrid(grid.GridLines);
    m_view->verticalHeader()->setVisible(grid.RowIndicator);
    m_footer->setVisible(grid.Footer);
    m_view->verticalHeader()->setSectionsMovable(grid.AllowRowMoving);
    // Item drag and drop stays off; rows move only through the row indicator.
    m_view->setDragDropMode(QAbstractItemView::NoDragDrop);
    h->setSectionsMovable(grid.AllowColumnMoving);
    // updateGeometry lets the layout pick up the footer's new size hint after the font change.
    m_footer->updateGeometry();
    m_footer->update();
}

// Returns an index into m_icons, or -1 when neither source has an icon for the type. The MIME type
// is chosen by extension only, so the file's contents are not read.
int TPanelFileGrid::IconIndex(const QString& fileName)
{
    // One icon per file type: asking the platform for every file would cost a lookup each.
    static const QMimeDatabase mimes;
    const QString type = mimes.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).name();
    // A type already cached returns its index at once, so files of one type share one icon.
    if (const auto it = m_iconByType.constFind(type); it != m_iconByType.cend())
        return it.value();
    static const QFileIconProvider provider;
    // The theme icon for the type is tried first, then the platform's icon for this file.
    QIcon icon = QIcon::fromTheme(mimes.mimeTypeForName(type).iconName());
    if (icon.isNull())
        icon = provider.icon(QFileInfo(fileName));
    // A failed lookup is not cached, so the next file of that type tries again.
    if (icon.isNull())
        return -1;
    m_icons << icon;
    const int index = int(m_icons.size()) - 1;
    m_iconByType.insert(type, index);
    return index;
}

void TPanelFileGrid::ClearIcons()
{
    // Both are cleared together so no cached index points past m_icons; new icons number from 0
    // again.
    m_icons.clear();
    m_iconByType.clear();
}

void TPanelFileGrid::OnIconClicked(const QModelIndex& index)
{
    // Only icon-column clicks with OpenFileAfterIconClick set open anything, and then only an
    // existing regular file.
    if (!index.isValid() || index.column() != colIcon || !AppParams.OpenFileAfterIconClick)
        return;
    const QString file = m_list.GetNgFullFileName(index.row());
    if (!file.isEmpty() && QFileInfo(file).isFile())
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

void TPanelFileGrid::SetLang()
{
    // Emitting the model's headerDataChanged makes the header read every caption again in the new
    // language.
    emit m_list.headerDataChanged(Qt::Horizontal, 0, GridColumnCount - 1);
    for (int c = 0; c < GridColumnCount; ++c)
        if (QAction* a = m_columnActions[size_t(c)])
            a->setText(ColumnMenuCaption(c));
    m_footer->update();
}

void TPanelFileGrid::RepaintFooter()
{
    // The footer reads its texts at paint time, so a repaint shows current totals.
    m_footer->update();
}

} // namespace crvn
