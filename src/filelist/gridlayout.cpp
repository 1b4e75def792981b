/*
 * Edits a TGridLayout in place: column moves keep the positions a permutation, and font changes
 * keep the header height matched to the size.
 */
#include "filelist/gridlayout.h"

#include <algorithm>
#include <vector>

namespace crvn {

std::array<TGridColumnLayout, GridColumnCount> TGridLayout::DefaultColumns()
{
    std::array<TGridColumnLayout, GridColumnCount> cols;
    for (int i = 0; i < GridColumnCount; ++i)
        cols[i] = {GridColumns[i].Width, GridColumns[i].Position, GridColumns[i].Visible};
    return cols;
}

void SetColumnPosition(TGridLayout& grid, int column, int position)
{
    if (column < 0 || column >= GridColumnCount)
        return;
    position = std::clamp(position, 0, GridColumnCount - 1);
    std::vector<int> order(GridColumnCount);
    for (int c = 0; c < GridColumnCount; ++c)
        order[c] = c;
    // Sorting ids by Position lists the columns in display order; the moved column is then taken
    // out and reinserted at its new index.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return grid.Columns[a].Position < grid.Columns[b].Position; });
    order.erase(std::find(order.begin(), order.end(), column));
    order.insert(order.begin() + position, column);
    // Renumbering from the list, so moving column 5 from position 5 to 2 shifts the columns at
    // 2..4 to 3..5.
    for (int p = 0; p < GridColumnCount; ++p)
        grid.Columns[order[p]].Position = p;
}

void SetListFont(TGridLayout& grid, const QString& name, int size)
{
    grid.Font.Name = name;
    grid.Font.Size = std::clamp(size, MinListFontSize, MaxListFontSize);
    grid.HeaderHeight = HeaderHeightForFontSize(grid.Font.Size);
}

} // namespace crvn
