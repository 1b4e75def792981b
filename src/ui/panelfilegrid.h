#pragma once
/// The file list area of the main window: the grid `ng` over the file list model, its footer, the row
/// indicator, the column menu and the column-visibility actions, and the list's look (font, row height,
/// grid lines, column layout) as the settings file keeps it.

#include "filelist/gridlayout.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QWidget>

#include <array>

class QAction;
class QMenu;
class QTableView;

namespace crvn {

class TFileList;
class TGridFooter;

class TPanelFileGrid : public QWidget
{
    Q_OBJECT
public:
    TPanelFileGrid(TFileList& list, QWidget* parent = nullptr);

    QTableView* View() const { return m_view; }
    TFileList& List() const { return m_list; }

    /// The selected rows in ascending order, and the current row (-1 when none).
    QList<int> SelectedRows() const;
    int CurrentRow() const;
    void SelectRow(int row);

    /// The layout as shown now, and applying a stored one (columns, font, heights, options).
    TGridLayout Layout() const;
    void ApplyLayout(const TGridLayout& grid);

    /// The column-visibility action of a column (nullptr for colActive and colFileName).
    QAction* ColumnAction(int column) const { return m_columnActions[size_t(column)]; }
    /// A "Columns" menu holding the 27 column actions in their groups.
    QMenu* CreateColumnsMenu(QWidget* parent, const QString& objectName);
    /// Sets every column action's check mark from its column's visibility.
    void RefreshColumnChecks();
    void SetColumnVisible(int column, bool visible);

    /// The index of a file's small icon in the list's icon collection (-1 when the platform has none).
    int IconIndex(const QString& fileName);
    void ClearIcons();
    QIcon Icon(int index) const { return m_icons.value(index); }

    /// Header captions and column action captions in the current language.
    void SetLang();
    void RepaintFooter();
    /// Set by the main window while it fills its controls: menus then leave the check marks alone.
    void SetUpdatingControls(bool updating) { m_updatingControls = updating; }

signals:
    /// Clicks, keys, check boxes toggled, sorting, row moves: the main window re-derives its control states.
    void Changed();
    /// The current row changed to a valid row.
    void RowSelected(int row);
    /// A column was shown or hidden through its action.
    void ColumnVisibilityChanged(int column);
    /// Right click on the rows (not the header).
    void ContextMenuRequested(const QPoint& globalPos);

private:
    void BuildColumnActions();
    void OnIconClicked(const QModelIndex& index);

    TFileList& m_list;
    QTableView* m_view = nullptr;
    TGridFooter* m_footer = nullptr;
    QMenu* m_popColumns = nullptr;
    std::array<QAction*, GridColumnCount> m_columnActions{};
    QList<QIcon> m_icons;
    QHash<QString, int> m_iconByType;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_updatingControls = false;
};

} // namespace crvn
