#pragma once
/// The file list: the ordered input files of a batch, one row of typed cells per file, with check marks,
/// footer totals and the counts the main window derives its action states from.

#include "filelist/gridinfo.h"
#include "filelist/filelistcolumns.h"
#include "media/videofileinfo.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace crvn {


/// One value per column; a cell that was never set is an invalid QVariant.
using TFileListCells = std::array<QVariant, FileListColumnCount>;

/// The analysis cells of a row from an analysis record (colDuration ... colAudioStreamSize); the other cells
/// stay unset.
TFileListCells AnalysisCells(const TVideoFileInfo& vfi);

struct TAudioTrackList
{
    QStringList Items;
    int Index = 0; ///< the item to choose
};

class TFileList : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TFileList(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    /// DisplayRole: the drawn text; EditRole: the stored value; CheckStateRole on colActive; TextAlignmentRole.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    /// Sorts numerically, alphabetically or by check state, by the column's kind; colNo is not renumbered.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count, const QModelIndex& destinationParent,
                  int destinationChild) override;

    /// Adds one file as the last row, analysed as AppParams.FileAnalysis says. Unsupported extensions,
    /// files already listed (full paths compared exactly) and missing files add nothing.
    bool AddToList(const QString& fName, bool Checked = true);
    bool IsFileOnList(const QString& fName) const;

    bool IsValidRowIndex(int row) const { return row >= 0 && row < int(m_rows.size()); }
    /// The row's folder, a separator and its file name; empty for an invalid index.
    QString GetNgFullFileName(int row) const;
    QString GetNgShortFileName(int row) const;
    QString GetNgDirectory(int row) const;
    int GetNgCheckedCount() const;
    /// The six counts; selectedRows are the view's selected rows (invalid or repeated indexes are ignored).
    TGridInfo GetGridInfo(const QList<int>& selectedRows = {}) const;

    QVariant Cell(int row, int column) const;
    void SetCell(int row, int column, const QVariant& value);
    bool IsChecked(int row) const;
    void SetChecked(int row, bool checked);
    QString Status(int row) const { return Cell(row, colStatus).toString(); }
    void SetStatus(int row, const QString& text) { SetCell(row, colStatus, text); }

    /// Writes 1, 2, 3 ... into colNo in row order.
    void RenumNg();
    void ClearFooter();
    /// Footer texts from the checked rows: counts, sums of sizes and durations, averages of the values above 0.
    void CalcFooter();
    QString Footer(int column) const;

    /// Scans the folder (ScanFolder) and adds its supported files; every 10 files the footer is recomputed and
    /// BulkAddStep lets the view catch up. Returns the number of rows added.
    int AddFolder(const QString& dir);
    /// Files, folders (when AppParams.DragAcceptDirectories) and ".lst" files dropped on the window, handled in
    /// case-insensitive order; then the rows are renumbered and the footer recomputed. An item that cannot be
    /// added for a reason worth telling (see ItemNotAdded) is reported and the others still go on the list.
    int AddDroppedItems(const QStringList& paths);
    /// Adds every path of a file-list file; returns the number of rows added. Throws std::system_error when the
    /// file cannot be read.
    int LoadFileList(const QString& lstFile);
    /// Writes the full names of all rows as a file-list file; returns how many names could not be written
    /// (names holding a line break). Throws std::system_error when the file cannot be written.
    int SaveFileList(const QString& lstFile) const;
    QStringList FullFileNames() const;

    void CheckAll()
    {
        SetAllChecks([](bool) { return true; });
    }
    void UncheckAll()
    {
        SetAllChecks([](bool) { return false; });
    }
    void InvertChecks()
    {
        SetAllChecks([](bool c) { return !c; });
    }
    void CheckSelected(const QList<int>& selectedRows) { SetSelectedChecks(selectedRows, true); }
    void UncheckSelected(const QList<int>& selectedRows) { SetSelectedChecks(selectedRows, false); }
    void RemoveChecked();
    void ClearFileList();

    /// The audio-track list (AudioTrackItems) of a row after a full analysis of its file; the chosen index is
    /// kept when it is still an item, else item 0. An invalid row gives an empty list.
    TAudioTrackList UpdateCbAudioTrackNo(int row, int chosenIndex) const;

    /// The window's icon collection: given a file, returns the index of its small icon (or -1).
    void SetIconLookup(std::function<int(const QString&)> lookup) { m_iconLookup = std::move(lookup); }

    /// While set, AddToList does not analyse: it adds the row and hands its id and file to `queue`, and the
    /// result comes back through ApplyAnalysis. Empty: AddToList analyses before it returns.
    void SetDeferredAnalysis(std::function<void(std::uint64_t rowId, const QString& fileName)> queue)
    {
        m_deferredAnalysis = std::move(queue);
    }
    /// A row's id: given once, never reused, kept through sorting and moving.
    std::uint64_t RowId(int row) const;
    /// The row that has the id now; -1 when it is gone.
    int RowOfId(std::uint64_t id) const;
    /// Fills the analysis cells of the row with this id; false (nothing changed) when the row is gone.
    bool ApplyAnalysis(std::uint64_t rowId, const TVideoFileInfo& vfi);

signals:
    /// Rows or check marks changed: the window re-derives its control states.
    void ControlsChanged();
    /// A file was added from this folder: the list's dialogs start there next time.
    void InitialFolderChanged(const QString& dir);
    /// During long additions: the view ends its batched update, scrolls to the last row and resumes.
    void BulkAddStep();
    void FooterChanged();
    /// No row is left: the icon collection can be emptied.
    void IconsCleared();
    /// A dropped or scanned item could not be added, for a reason the user should read (an unreadable ".lst"
    /// file, a file name that is not valid UTF-8 with its bad bytes escaped).
    void ItemNotAdded(const QString& item, const QString& reason);

private:
    struct TRow
    {
        TFileListCells Cells;
        QString Key; ///< the cleaned full name, compared case-sensitively
        std::uint64_t Id = 0;
    };

    /// Footer totals and the checked count over the checked rows.
    struct TTotals
    {
        int Checked = 0;
        std::array<double, 4> Sums{};
        std::array<double, 4> AvgSums{};
        std::array<int, 4> AvgCounts{};
    };
    const TTotals& Totals() const;
    void AddToTotals(const TFileListCells& cells, int sign) const;

    void SetAllChecks(const std::function<bool(bool)>& newState);
    void SetSelectedChecks(const QList<int>& rows, bool checked);
    int AddPaths(const QStringList& paths);
    int AddScannedFolder(const QString& dir);
    void EmitColumnChanged(int column);

    std::vector<TRow> m_rows;
    QSet<QString> m_keys;
    std::array<QString, FileListColumnCount> m_footer;
    std::function<int(const QString&)> m_iconLookup;
    std::function<void(std::uint64_t, const QString&)> m_deferredAnalysis;
    std::uint64_t m_nextId = 1;
    mutable QHash<std::uint64_t, int> m_idRows; ///< id -> row, rebuilt after the order changed
    mutable bool m_idRowsValid = true;
    mutable TTotals m_totals;
    mutable bool m_totalsValid = true;
};

} // namespace crvn
