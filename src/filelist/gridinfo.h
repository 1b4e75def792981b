#pragma once
/// The six counts of the file list that the control-state rules and the footer read.

namespace crvn {

/// Counts of the list, in this order.
struct TGridInfo
{
    int RowCount = 0;
    int CheckedCount = 0;
    int UncheckedCount = 0;
    int SelectedCount = 0;
    int SelectedCheckedCount = 0;
    int SelectedUncheckedCount = 0;
    bool operator==(const TGridInfo&) const = default;
};

} // namespace crvn
