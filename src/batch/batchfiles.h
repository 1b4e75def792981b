#pragma once
/// File helpers of the batch driver: telling files apart, output names, file times.

#include <QPair>
#include <QString>

#include <ctime>
#include <functional>
#include <optional>

namespace crvn {

struct EncoderSettings;

// Files are told apart by device and inode, so a link, a hard link or another spelling of a path counts as
// the same file.
using TFileId = QPair<quint64, quint64>;
std::optional<TFileId> FileIdOf(const QString& path);

/// A dangling link counts as existing: writing through it would create a file somewhere else.
bool PathExists(const QString& path);
QString ChangeFileExt(const QString& path, const QString& ext);
QString FolderPart(const QString& path);
QString NamePart(const QString& path);
/// The progress window's output-file label, and the same for a skipped file.
QString OutputHtml(const QString& out);
QString SkippedOutputHtml(const QString& out);

/// The first name among path_001.ext ... path_100000.ext for which taken is false; empty when none.
QString FirstFreeNumberedName(const QString& path, const std::function<bool(const QString&)>& taken);

/// The output path of `in` before the policy for existing outputs: beside it or in the chosen folder (created
/// with its parents), with the settings' extension. Empty when the folder cannot be created.
QString PlannedOutputPath(const EncoderSettings& es, const QString& in);

struct TFileTimes
{
    bool Read = false;
    timespec Access{};
    timespec Modify{};
};
TFileTimes ReadFileTimes(const QString& path);
void ApplyFileTimes(const QString& path, const TFileTimes& t);
/// Deletes a zero-length output, also a write-protected one.
void DeleteEmptyFile(const QString& path);

} // namespace crvn
