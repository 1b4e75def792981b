/*
 * Table model of the listed files: one TRow per file holding its key (the absolute cleaned path),
 * an Id from an increasing counter and one cell per column. Files arrive by path, folder scan,
 * drop or .lst file, and each goes through AddToList, which refuses unsupported, duplicate or
 * non-regular files and either analyses at once or hands the new row's Id to the deferred-analysis
 * callback, whose result returns through ApplyAnalysis by that Id. Two caches are derived from
 * m_rows: an Id-to-index map and the totals of checked rows; operations that reorder, edit or
 * remove rows mark them invalid, and RowOfId and Totals rebuild them on demand. CalcFooter turns
 * the totals into the footer text of each column.
 */
#include "filelist/filelist.h"

#include "core/appparams.h"
#include "core/eventpump.h"
#include "core/textutil.h"
#include "encoder/conrun.h"
#include "encoder/encodersettings.h"
#include "filelist/filelistfile.h"
#include "lang/appstrings.h"
#include "encoder/ffanalysis.h"
#include "filelist/fileanalyser.h"
#include "media/mediainfolib.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <climits>
#include <exception>
#include <numeric>

namespace crvn {

namespace {

// Analyses synchronously with the depth and tool paths AppParams holds at the moment of the call;
// AddToList uses it only when no deferred analysis is set.
TVideoFileInfo AnalyseAddedFile(const QString& fileName)
{
    return AnalyseListedFile(fileName, AppParams.FileAnalysis, LocateMediaInfoDll(AppParams), LocateFFmpeg(AppParams));
}

// The localised average caption, two spaces and the value with a fixed number of decimals and no
// group separators; 1234.5 with 2 decimals reads 1234.50 in a locale with a decimal point.
QString LocaleDecimalFooter(double v, int decimals)
{
    QLocale loc;
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    return AppStrings.Main.AverageShort + QStringLiteral("  ") + loc.toString(v, 'f', decimals);
}

// Splits at the last '/': "/a/b.mkv" gives "/a", "/b.mkv" gives "/" rather than an empty string,
// and a name without a slash gives an empty folder.
QString FolderOf(const QString& fullPath)
{
    const qsizetype slash = fullPath.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {};
    return slash == 0 ? QStringLiteral("/") : fullPath.left(slash);
}

// Adds a slash only when the folder lacks one, so "/" and "x" give "/x"; an empty folder yields
// the name alone.
QString JoinPath(const QString& dir, const QString& name)
{
    if (dir.isEmpty())
        return name;
    return dir.endsWith(QLatin1Char('/')) ? dir + name : dir + QLatin1Char('/') + name;
}

// The footer reads every checked row's numbers on each recalculation; the common cell types skip the generic
// conversion.
double Num(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
        return *static_cast<const double*>(v.constData());
    case QMetaType::Int:
        return *static_cast<const int*>(v.constData());
    case QMetaType::UnknownType:
        return 0;
    default:
        return v.toDouble();
    }
}

bool Checked(const QVariant& v)
{
    return v.typeId() == QMetaType::Bool ? *static_cast<const bool*>(v.constData()) : v.toBool();
}

// Removes only the first occurrence; the string is unchanged when it is absent.
void RemoveFirst(QString& s, const QString& what)
{
    const qsizetype p = s.indexOf(what);
    if (p >= 0)
        s.remove(p, what.size());
}

} // namespace

// Fills only the analysis columns; every cell it does not set stays an empty QVariant, so a file
// without a video or audio stream yields empty cells for that stream.
TFileListCells AnalysisCells(const TVideoFileInfo& vfi)
{
    TFileListCells c;
    c[colDuration] = vfi.Duration;
    if (vfi.NumberOfVideoStreams > 0) {
        const TVideoStreamInfo& v = vfi.VideoStreams[0];
        c[colVideoCodec] = v.Codec;
        c[colVideoCodecID] = v.CodecID;
        c[colVideoProfile] = v.Profile;
        // Clamped to 0..INT_MAX, so a negative unknown bit rate shows as 0 and is left out of the
        // video summary below.
        const int b = std::clamp<std::int32_t>(v.Bitrate, 0, INT_MAX);
        c[colVideoBitrate] = b;
        c[colVideoWidth] = int(v.Width);
        c[colVideoHeight] = int(v.Height);
        QString res;
        if (v.Width > 0 && v.Height > 0)
            res = IntToStrSep(v.Width) + QStringLiteral(" x ") + IntToStrSep(v.Height);
        c[colVideoResolution] = res;
        c[colVideoDisplayAspect] = v.DARStr;
        c[colVideoFPS] = v.FPS;
        c[colVideoBpp] = v.BitsPerPixel;
        c[colVideoStreamSize] = double(v.StreamSize);
        // Matched case-insensitively against the two known words; any other scan type is shown
        // trimmed and lowercased.
        QString scan = v.ScanType.trimmed().toLower();
        if (scan == QLatin1String("interlaced"))
            scan = AppStrings.FileInfo.ScanType_Interlaced;
        else if (scan == QLatin1String("progressive"))
            scan = AppStrings.FileInfo.ScanType_Progressive;
        c[colVideoScanType] = scan;
        QString video = v.Codec;
        const QString grouped = IntToStrSep(b);
        // A bit rate whose grouped text is "0" is left out, so an unknown rate adds nothing to the
        // summary.
        if (grouped != QLatin1String("0"))
            video += QStringLiteral(", ") + grouped + QStringLiteral(" kbit/s");
        if (!res.isEmpty())
            video += QStringLiteral(", ") + res;
        c[colVideo] = video;
    }
    if (vfi.NumberOfAudioStreams > 0) {
        const TAudioStreamInfo& a = vfi.AudioStreams[0];
        QString codec = a.Codec;
        RemoveFirst(codec, QStringLiteral("(Windows Media Audio)"));
        codec = codec.trimmed();
        // MPEG-1 Layer 3 audio and any codec naming (MP3) are both shown simply as MP3.
        if ((codec.contains(QLatin1String("MPEG Audio - Version 1")) && a.Profile == QLatin1String("Layer 3")) ||
            codec.contains(QLatin1String("(MP3)")))
            codec = QStringLiteral("MP3");
        c[colAudioCodecID] = a.CodecID;
        c[colAudioProfile] = a.Profile;
        // The codec cell is set only when there is a name, so an unnamed codec leaves the cell
        // empty rather than holding an empty string.
        if (!codec.isEmpty())
            c[colAudioCodec] = codec;
        QString audio = codec;
        const QString grouped = IntToStrSep(a.Bitrate);
        if (grouped != QLatin1String("0")) {
            audio += QStringLiteral(", ") + grouped + QStringLiteral(" kbit/s");
            // The bit rate mode is appended only together with a bit rate.
            if (!a.BitrateMode.isEmpty())
                audio += QLatin1Char(' ') + a.BitrateMode;
        }
        if (a.Channels != 0)
            audio +=
                QStringLiteral(", ") + AppStrings.FileInfo.lblChannels + QLatin1Char(' ') + QString::number(a.Channels);
        // With an empty codec the summary would begin with ", ": empty codec and 128 kbit/s give
        // ", 128 kbit/s", trimmed to "128 kbit/s".
        if (audio.startsWith(QLatin1String(", ")))
            audio.remove(0, 2);
        if (audio.endsWith(QLatin1String(", ")))
            audio.chop(2);
        c[colAudio] = audio;
        c[colAudioBitrate] = int(a.Bitrate);
        c[colAudioChannels] = int(a.Channels);
        c[colAudioSampling] = int(a.SamplingRate);
        c[colAudioStreamSize] = double(a.StreamSize);
    }
    return c;
}

TFileList::TFileList(QObject* parent) : QAbstractTableModel(parent) {}

int TFileList::rowCount(const QModelIndex& parent) const
{
    // A flat table: rows exist only under the invalid root index.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TFileList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FileListColumnCount;
}

QVariant TFileList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !IsValidRowIndex(index.row()) || index.column() >= FileListColumnCount)
        return {};
    const QVariant& v = m_rows[size_t(index.row())].Cells[size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        // Display text comes from GetDrawText's formatting; EditRole returns the raw cell value.
        return GetDrawText(index.column(), v);
    case Qt::EditRole:
        return v;
    case Qt::CheckStateRole:
        if (index.column() == colActive)
            return v.toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        return FileListColumns[size_t(index.column())].AlignLeft ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                                                 : int(Qt::AlignCenter);
    default:
        return {};
    }
}

bool TFileList::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !IsValidRowIndex(index.row()))
        return false;
    // Checkbox toggles go through SetChecked, so they invalidate the totals like every other edit.
    if (role == Qt::CheckStateRole && index.column() == colActive) {
        SetChecked(index.row(), value.toInt() == Qt::Checked);
        return true;
    }
    if (role != Qt::EditRole)
        return false;
    SetCell(index.row(), index.column(), value);
    return true;
}

QVariant TFileList::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and out-of-range sections go to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= FileListColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return FileListColumnCaption(section);
    return {};
}

Qt::ItemFlags TFileList::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Only the Active column is user-checkable; no flag makes a cell editable, though setData
    // still accepts EditRole.
    if (index.column() == colActive)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

void TFileList::sort(int column, Qt::SortOrder order)
{
    // Nothing happens with fewer than two rows, and image columns are never sorted.
    if (column < 0 || column >= FileListColumnCount || m_rows.size() < 2)
        return;
    const TCellKind kind = FileListColumns[size_t(column)].Kind;
    if (kind == TCellKind::Image)
        return;
    std::vector<int> perm(m_rows.size());
    std::iota(perm.begin(), perm.end(), 0);
    auto less = [&](int a, int b) {
        const QVariant& x = m_rows[size_t(a)].Cells[size_t(column)];
        const QVariant& y = m_rows[size_t(b)].Cells[size_t(column)];
        if (kind == TCellKind::Text)
            return QString::compare(x.toString(), y.toString(), Qt::CaseInsensitive) < 0;
        if (kind == TCellKind::Check)
            return x.toBool() < y.toBool();
        return x.toDouble() < y.toDouble();
    };
    // Descending order swaps the arguments instead of reversing the result, so with stable_sort
    // equal rows keep their current order in both directions.
    std::stable_sort(perm.begin(), perm.end(),
                     [&](int a, int b) { return order == Qt::AscendingOrder ? less(a, b) : less(b, a); });

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Sorting changes indexes, so the Id map is rebuilt on the next lookup; the totals stay valid
    // because order does not change sums.
    m_idRowsValid = false;
    // newPos maps an old row to its new one: perm {2,0,1} gives newPos {1,2,0}, so a persistent
    // index on old row 0 moves to row 1.
    std::vector<int> newPos(perm.size());
    std::vector<TRow> sorted;
    sorted.reserve(m_rows.size());
    for (size_t i = 0; i < perm.size(); ++i) {
        newPos[size_t(perm[i])] = int(i);
        sorted.push_back(std::move(m_rows[size_t(perm[i])]));
    }
    m_rows = std::move(sorted);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& i : from)
        to << index(newPos[size_t(i.row())], i.column());
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

bool TFileList::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                         const QModelIndex& destinationParent, int destinationChild)
{
    // Refuses destinations inside or just after the source block, which Qt treats as no move: rows
    // 2..3 (count 2) cannot go to 2, 3 or 4.
    if (sourceParent.isValid() || destinationParent.isValid() || count < 1 || sourceRow < 0 ||
        sourceRow + count > rowCount() || destinationChild < 0 || destinationChild > rowCount() ||
        (destinationChild >= sourceRow && destinationChild <= sourceRow + count))
        return false;
    if (!beginMoveRows({}, sourceRow, sourceRow + count - 1, {}, destinationChild))
        return false;
    m_idRowsValid = false;
    auto first = m_rows.begin() + sourceRow;
    auto last = first + count;
    // The destination counts in the old numbering: moving row 0 (count 1) to destinationChild 3
    // rotates the first three rows into old order 1, 2, 0.
    if (destinationChild < sourceRow)
        std::rotate(m_rows.begin() + destinationChild, first, last);
    else
        std::rotate(first, last, m_rows.begin() + destinationChild);
    endMoveRows();
    return true;
}

bool TFileList::IsFileOnList(const QString& fName) const
{
    // Matches fName exactly as given against the stored keys, which are absolute cleaned paths;
    // the match is case-sensitive.
    return m_keys.contains(fName);
}

bool TFileList::AddToList(const QString& fName, bool Checked)
{
    if (!IsSupportedFile(fName))
        return false;
    // The key is the absolute cleaned path, so "a/../b.mkv" and "b.mkv" in the same working folder
    // count as one file.
    const QString full = QDir::cleanPath(QFileInfo(fName).absoluteFilePath());
    QString key = full; // two names differing in case are two files
    if (m_keys.contains(key))
        return false;
    // Only regular files (or links to them): analysing a named pipe or a device would wait forever.
    const QFileInfo fi(full);
    if (!fi.isFile())
        return false;

    TRow row;
    row.Key = std::move(key);
    row.Id = m_nextId++;
    // With a deferred-analysis callback the analysis cells stay empty here and are filled later by
    // ApplyAnalysis.
    if (AppParams.FileAnalysis != faNone && !m_deferredAnalysis)
        row.Cells = AnalysisCells(AnalyseAddedFile(full));
    const QString dir = FolderOf(full);
    // The 1-based position at append; RenumNg restores consecutive numbers after removals.
    row.Cells[colNo] = int(m_rows.size()) + 1;
    row.Cells[colActive] = Checked;
    row.Cells[colFileName] = fi.fileName();
    row.Cells[colDirectory] = dir;
    row.Cells[colSize] = double(fi.size());
    row.Cells[colStatus] = AppStrings.Main.Ready;
    // An icon index is stored only when the lookup returns one of zero or more.
    if (m_iconLookup) {
        const int icon = m_iconLookup(full);
        if (icon >= 0)
            row.Cells[colIcon] = icon;
    }

    const int at = int(m_rows.size());
    // Both caches are updated in place during the insertion: the Id map only while valid
    // (otherwise it is rebuilt anyway), the totals only while valid.
    beginInsertRows({}, at, at);
    m_keys.insert(row.Key);
    if (m_idRowsValid)
        m_idRows.insert(row.Id, at);
    if (m_totalsValid)
        AddToTotals(row.Cells, 1);
    m_rows.push_back(std::move(row));
    endInsertRows();
    // Called after endInsertRows, so the row already exists and RowOfId finds it when the result
    // comes back, even at once.
    if (m_deferredAnalysis && AppParams.FileAnalysis != faNone)
        m_deferredAnalysis(m_rows.back().Id, full);
    emit InitialFolderChanged(dir);
    emit ControlsChanged();
    return true;
}

std::uint64_t TFileList::RowId(int row) const
{
    // 0 for an index out of range.
    return IsValidRowIndex(row) ? m_rows[size_t(row)].Id : 0;
}

int TFileList::RowOfId(std::uint64_t id) const
{
    // Rebuilt from m_rows on demand after any reorder or removal; it changes inside a const
    // method.
    if (!m_idRowsValid) {
        m_idRows.clear();
        m_idRows.reserve(qsizetype(m_rows.size()));
        for (size_t i = 0; i < m_rows.size(); ++i)
            m_idRows.insert(m_rows[i].Id, int(i));
        m_idRowsValid = true;
    }
    // -1 for an Id that is no longer listed, such as a row removed while its analysis ran.
    return m_idRows.value(id, -1);
}

bool TFileList::ApplyAnalysis(std::uint64_t rowId, const TVideoFileInfo& vfi)
{
    const int row = RowOfId(rowId);
    if (row < 0)
        return false;
    const TFileListCells cells = AnalysisCells(vfi);
    TFileListCells& target = m_rows[size_t(row)].Cells;
    // Takes away the row's old share and adds the new one, keeping valid totals valid without a
    // full recount.
    if (m_totalsValid)
        AddToTotals(target, -1);
    // Copies every column from colDuration onward except the status, including cells left empty by
    // AnalysisCells.
    for (int c = colDuration; c < FileListColumnCount; ++c)
        if (c != colStatus)
            target[size_t(c)] = cells[size_t(c)];
    if (m_totalsValid)
        AddToTotals(target, 1);
    emit dataChanged(index(row, 0), index(row, FileListColumnCount - 1));
    return true;
}

QString TFileList::GetNgFullFileName(int row) const
{
    if (!IsValidRowIndex(row))
        return {};
    // Built from the displayed folder and name cells, not from the row's key.
    return JoinPath(GetNgDirectory(row), GetNgShortFileName(row));
}

QString TFileList::GetNgShortFileName(int row) const
{
    return Cell(row, colFileName).toString();
}

QString TFileList::GetNgDirectory(int row) const
{
    return Cell(row, colDirectory).toString();
}

int TFileList::GetNgCheckedCount() const
{
    return Totals().Checked;
}

TGridInfo TFileList::GetGridInfo(const QList<int>& selectedRows) const
{
    TGridInfo gi;
    gi.RowCount = rowCount();
    gi.CheckedCount = GetNgCheckedCount();
    gi.UncheckedCount = gi.RowCount - gi.CheckedCount;
    // A row listed twice in the selection counts once; invalid indexes are ignored.
    QSet<int> seen;
    for (int r : selectedRows) {
        if (!IsValidRowIndex(r) || seen.contains(r))
            continue;
        seen.insert(r);
        ++gi.SelectedCount;
        if (IsChecked(r))
            ++gi.SelectedCheckedCount;
        else
            ++gi.SelectedUncheckedCount;
    }
    return gi;
}

QVariant TFileList::Cell(int row, int column) const
{
    if (!IsValidRowIndex(row) || column < 0 || column >= FileListColumnCount)
        return {};
    return m_rows[size_t(row)].Cells[size_t(column)];
}

void TFileList::SetCell(int row, int column, const QVariant& value)
{
    if (!IsValidRowIndex(row) || column < 0 || column >= FileListColumnCount)
        return;
    m_rows[size_t(row)].Cells[size_t(column)] = value;
    // Any edit may touch a summed or averaged column, so the totals are recounted on the next
    // Totals call.
    m_totalsValid = false;
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i);
}

bool TFileList::IsChecked(int row) const
{
    return Cell(row, colActive).toBool();
}

void TFileList::SetChecked(int row, bool checked)
{
    SetCell(row, colActive, checked);
}

void TFileList::EmitColumnChanged(int column)
{
    // With no rows no signal is sent, since index(-1, column) would be invalid.
    if (!m_rows.empty())
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

void TFileList::RenumNg()
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i].Cells[colNo] = int(i) + 1;
    EmitColumnChanged(colNo);
}

// newState receives each row's current state; for instance [](bool b) { return !b; } inverts every
// check.
void TFileList::SetAllChecks(const std::function<bool(bool)>& newState)
{
    m_totalsValid = false;
    for (TRow& r : m_rows)
        r.Cells[colActive] = newState(r.Cells[colActive].toBool());
    EmitColumnChanged(colActive);
    emit ControlsChanged();
}

void TFileList::SetSelectedChecks(const QList<int>& rows, bool checked)
{
    m_totalsValid = false;
    for (int r : rows)
        if (IsValidRowIndex(r))
            m_rows[size_t(r)].Cells[colActive] = checked;
    EmitColumnChanged(colActive);
    emit ControlsChanged();
}

void TFileList::RemoveChecked()
{
    if (m_rows.empty())
        return;
    m_idRowsValid = false;
    // When every row is checked, a single model reset replaces the row-by-row removals.
    if (GetNgCheckedCount() == rowCount()) {
        beginResetModel();
        m_rows.clear();
        m_keys.clear();
        endResetModel();
    } else {
        // From the last row up, one removal per run of checked rows.
        int r = rowCount() - 1;
        while (r >= 0) {
            if (!IsChecked(r)) {
                --r;
                continue;
            }
            int first = r;
            while (first > 0 && IsChecked(first - 1))
                --first;
            beginRemoveRows({}, first, r);
            for (int i = first; i <= r; ++i)
                m_keys.remove(m_rows[size_t(i)].Key);
            m_rows.erase(m_rows.begin() + first, m_rows.begin() + r + 1);
            m_totalsValid = false;
            endRemoveRows();
            r = first - 1;
        }
    }
    m_totalsValid = false;
    if (m_rows.empty())
        emit IconsCleared();
    emit ControlsChanged();
    // Renumbers after removal so the No column is consecutive again.
    RenumNg();
}

// Footer texts are not touched here; they stay until CalcFooter or ClearFooter.
void TFileList::ClearFileList()
{
    m_idRowsValid = false;
    m_totalsValid = false;
    beginResetModel();
    m_rows.clear();
    m_keys.clear();
    endResetModel();
    emit IconsCleared();
    emit ControlsChanged();
}

void TFileList::ClearFooter()
{
    for (QString& f : m_footer)
        f.clear();
    emit FooterChanged();
}

namespace {
// Positions in these arrays index TTotals.Sums, AvgSums and AvgCounts, so the order must match
// between adding and formatting.
constexpr std::array<int, 4> FooterSumColumns{colSize, colDuration, colVideoStreamSize, colAudioStreamSize};
constexpr std::array<int, 4> FooterAvgColumns{colVideoBitrate, colVideoFPS, colVideoBpp, colAudioBitrate};
} // namespace

// sign is +1 to add a row's share and -1 to take it away; unchecked rows contribute nothing.
// Averages count only positive values: checked rows of 2000 and 0 kbit/s average 2000, not 1000.
void TFileList::AddToTotals(const TFileListCells& cells, int sign) const
{
    // Reads the check state from the given cells, so the +1 and -1 calls for one row must see the
    // same state to cancel out.
    if (!Checked(cells[colActive]))
        return;
    m_totals.Checked += sign;
    for (size_t i = 0; i < FooterSumColumns.size(); ++i)
        m_totals.Sums[i] += sign * Num(cells[size_t(FooterSumColumns[i])]);
    for (size_t i = 0; i < FooterAvgColumns.size(); ++i) {
        const double v = Num(cells[size_t(FooterAvgColumns[i])]);
        if (v > 0) {
            m_totals.AvgSums[i] += sign * v;
            m_totals.AvgCounts[i] += sign;
        }
    }
}

const TFileList::TTotals& TFileList::Totals() const
{
    // Kept up to date while rows are appended or analysed; anything else recounts once, here.
    if (!m_totalsValid) {
        m_totals = {};
        for (const TRow& r : m_rows)
            AddToTotals(r.Cells, 1);
        m_totalsValid = true;
    }
    return m_totals;
}

void TFileList::CalcFooter()
{
    for (QString& f : m_footer)
        f.clear();
    if (!m_rows.empty()) {
        const TTotals& t = Totals();
        m_footer[colNo] = IntToStrSep(rowCount());
        m_footer[colActive] = IntToStrSep(t.Checked);
        for (size_t i = 0; i < FooterSumColumns.size(); ++i) {
            // A sum of zero leaves the footer cell blank; duration shows as a time, the sizes as
            // file sizes.
            if (t.Sums[i] <= 0)
                continue;
            const int col = FooterSumColumns[i];
            m_footer[size_t(col)] =
                col == colDuration ? MsToTimeStrSec(Round(t.Sums[i])) : GetFileSizeStr(Round(t.Sums[i]));
        }
        for (size_t i = 0; i < FooterAvgColumns.size(); ++i) {
            // AvgSums 4000 over AvgCounts 2 shows 2000.00; the bits per pixel column gets three
            // decimals.
            if (t.AvgSums[i] <= 0 || t.AvgCounts[i] <= 0)
                continue;
            const int col = FooterAvgColumns[i];
            m_footer[size_t(col)] = LocaleDecimalFooter(t.AvgSums[i] / t.AvgCounts[i], col == colVideoBpp ? 3 : 2);
        }
    }
    emit FooterChanged();
}

QString TFileList::Footer(int column) const
{
    if (column < 0 || column >= FileListColumnCount)
        return {};
    return m_footer[size_t(column)];
}

int TFileList::AddPaths(const QStringList& paths)
{
    int added = 0;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // Every tenth path, starting with the first, signals progress, processes pending events so
        // the window stays responsive, and recalculates the footer.
        if (i % 10 == 0) {
            emit BulkAddStep();
            ProcessPendingEvents();
            CalcFooter();
        }
        if (AddToList(paths.at(i)))
            ++added;
    }
    return added;
}

int TFileList::AddScannedFolder(const QString& dir)
{
    QStringList notUtf8;
    const int added = AddPaths(ScanFolder(dir, ProcessPendingEvents, &notUtf8));
    for (const QString& name : notUtf8)
        emit ItemNotAdded(name, NameNotUtf8Text());
    return added;
}

int TFileList::AddFolder(const QString& dir)
{
    if (dir.isEmpty())
        return 0;
    emit InitialFolderChanged(dir);
    const int added = AddScannedFolder(dir);
    CalcFooter();
    emit ControlsChanged();
    return added;
}

int TFileList::AddDroppedItems(const QStringList& paths)
{
    QStringList sorted;
    for (const QString& p : paths)
        if (!p.isEmpty())
            sorted << p;
    // Dropped items are handled in case-insensitive order; stable_sort keeps names differing only
    // in case in their dropped order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    int added = 0;
    for (const QString& p : sorted) {
        const QFileInfo fi(p);
        // The .lst extension is recognised in any case.
        if (ExtractFileExt(p).toUpper() == QLatin1String(".LST")) {
            // One unreadable list must not cost the other dropped items.
            try {
                added += LoadFileList(p);
            } catch (const std::exception& e) {
                emit ItemNotAdded(p, QString::fromLocal8Bit(e.what()));
            }
        } else if (fi.isDir()) {
            // Folders are skipped unless the settings allow dropping them.
            if (AppParams.DragAcceptDirectories) {
                emit InitialFolderChanged(p);
                added += AddScannedFolder(p);
            }
        } else if (AddToList(p)) {
            ++added;
        }
    }
    RenumNg();
    CalcFooter();
    emit ControlsChanged();
    return added;
}

int TFileList::LoadFileList(const QString& lstFile)
{
    int added = 0;
    for (const QString& line : ReadFileListFile(lstFile)) {
        const qsizetype slash = line.lastIndexOf(QLatin1Char('/'));
        // With no slash, slash is -1, so the folder is empty and the whole line is the name.
        QString dir = line.left(slash + 1);
        const QString name = line.mid(slash + 1);
        const QString normal = NormalizeDir(dir);
        // The root folder normalises to nothing; keep it, or the name would resolve against the current folder.
        dir = normal.isEmpty() ? dir : normal;
        if (AddToList(JoinPath(dir, name)))
            ++added;
    }
    emit ControlsChanged();
    return added;
}

QStringList TFileList::FullFileNames() const
{
    QStringList names;
    names.reserve(rowCount());
    for (int r = 0; r < rowCount(); ++r)
        names << GetNgFullFileName(r);
    return names;
}

int TFileList::SaveFileList(const QString& lstFile) const
{
    // Returns whatever WriteFileListFile returns for the row's full names in row order.
    return WriteFileListFile(lstFile, FullFileNames());
}

TAudioTrackList TFileList::UpdateCbAudioTrackNo(int row, int chosenIndex) const
{
    TAudioTrackList list;
    if (!IsValidRowIndex(row))
        return list;
    // Runs a synchronous FFmpeg analysis of the row's file on every call; a chosen index outside
    // the resulting items, such as -1, falls back to 0.
    list.Items = AudioTrackItems(GetVideoFileInfo(GetNgFullFileName(row), LocateFFmpeg(AppParams)));
    list.Index = chosenIndex >= 0 && chosenIndex < list.Items.size() ? chosenIndex : 0;
    return list;
}

} // namespace crvn
