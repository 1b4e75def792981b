#include "batch/batch.h"

#include "core/appparams.h"
#include "core/eventpump.h"
#include "core/notifier.h"
#include "encoder/builder.h"
#include "encoder/conrun.h"
#include "batch/exportscript.h"
#include "encoder/ffmpegiface.h"
#include "filelist/filelist.h"
#include "lang/appstrings.h"
#include "encoder/ffanalysis.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <optional>
#include <thread>

namespace crvn {

namespace {

// Files are told apart by device and inode, so a link, a hard link or another spelling of a path counts as
// the same file.
using TFileId = QPair<quint64, quint64>;

std::optional<TFileId> FileIdOf(const QString& path)
{
    struct stat st
    {
    };
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return TFileId(quint64(st.st_dev), quint64(st.st_ino));
}

// A dangling link counts as existing: writing through it would create a file somewhere else.
bool PathExists(const QString& path)
{
    const QFileInfo fi(path);
    return fi.exists() || fi.isSymLink();
}

QString ChangeFileExt(const QString& path, const QString& ext)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return (dot > slash ? path.left(dot) : path) + ext;
}

QString FolderPart(const QString& path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString NamePart(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString OutputHtml(const QString& out)
{
    return QStringLiteral("<b><font bgcolor=\"#696969\" color=\"#FFFFFF\">") + FolderPart(out).toHtmlEscaped() +
           QStringLiteral("</font>") + NamePart(out).toHtmlEscaped() + QStringLiteral("</b>");
}

QString SkippedOutputHtml(const QString& out)
{
    return QStringLiteral("<font bgcolor=\"#C0C0C0\">") + FolderPart(out).toHtmlEscaped() +
           QStringLiteral("</font><b>") + NamePart(out).toHtmlEscaped() + QStringLiteral("</b>");
}

struct TFileTimes
{
    bool Read = false;
    timespec Access{};
    timespec Modify{};
};

TFileTimes ReadFileTimes(const QString& path)
{
    TFileTimes t;
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        t.Read = true;
        t.Access = st.st_atim;
        t.Modify = st.st_mtim;
    }
    return t;
}

void ApplyFileTimes(const QString& path, const TFileTimes& t)
{
    const timespec times[2] = {t.Access, t.Modify};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

void DeleteEmptyFile(const QString& path)
{
    if (QFile::remove(path) || !QFileInfo::exists(path))
        return;
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
    QFile::remove(path);
}

} // namespace

// Runs the cleanup exactly once, also when a run throws.
class TBatchDriver::TCleanup
{
public:
    explicit TCleanup(TBatchDriver& d) : m_d(d) {}
    ~TCleanup()
    {
        try {
            Run();
        } catch (...) {
        }
    }
    void Run()
    {
        if (m_done)
            return;
        m_done = true;
        FilterEncoderOutput(m_d.m_encoderOutput);
        m_d.m_observer.SetEncoderOutput(m_d.m_encoderOutput, AppParams.ScrollProgressToBottom);
        m_d.m_flags.Converting = false;
        m_d.m_observer.SetControlsEnabled(true);
        ClearLogs(AppParams.LogDir);
        m_d.m_observer.ResetTitles();
        m_d.m_flags.AbortRequested = false;
        m_d.m_observer.CleanupDone();
    }

private:
    TBatchDriver& m_d;
    bool m_done = false;
};

TBatchDriver::TBatchDriver(TFileList& list, TBatchObserver& observer, TBatchOptions options)
    : m_list(list), m_observer(observer), m_options(std::move(options))
{
}

TBatchResult TBatchDriver::Convert(const EncoderSettings& es)
{
    return Run(es, {});
}

TBatchResult TBatchDriver::ExportScript(const EncoderSettings& es, const QString& fileName)
{
    if (fileName.isEmpty())
        return {};
    return Run(es, fileName);
}

QString TBatchDriver::UniqueFileName(const QString& path)
{
    const QString base = ChangeFileExt(path, QString());
    const QString ext = path.mid(base.size());
    for (int i = 1; i <= 100000; ++i) {
        const QString candidate = base + QLatin1Char('_') + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')) + ext;
        if (!PathExists(candidate))
            return candidate;
    }
    return {};
}

void TBatchDriver::ClearLogs(const QString& logDir)
{
    if (logDir.isEmpty())
        return;
    const QDir dir(logDir);
    if (!dir.exists())
        return;
    for (std::string_view f : ff::TwoPassLogFiles)
        QFile::remove(dir.filePath(QString::fromLatin1(f.data(), qsizetype(f.size()))));
    dir.rmdir(dir.absolutePath());
}

void TBatchDriver::Pause() const
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < m_options.PauseMs) {
        ProcessPendingEvents();
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::min<qint64>(10, m_options.PauseMs - t.elapsed() + 1)));
    }
}

void TBatchDriver::RecordError(std::uint32_t exitCode, const QString& in, const QString& out)
{
    ++m_errorCount;
    FilterEncoderOutput(m_encoderOutput);
    m_observer.SetEncoderOutput(m_encoderOutput, AppParams.ScrollProgressToBottom);
    const QString text =
        QStringLiteral("ExitCode: %1\r\n").arg(exitCode) + m_encoderOutput.join(QStringLiteral("\r\n"));
    m_observer.ErrorRecordAdded(m_errors.AddRecord(text, in, out, m_errorCount), m_errorCount);
}

TBatchResult TBatchDriver::Run(const EncoderSettings& es, const QString& scriptFile)
{
    TBatchResult result;
    if (m_flags.Converting)
        return result;
    const bool batchFileMode = !scriptFile.isEmpty();
    const TMainModuleStrings& tx = AppStrings.Main;

    m_stop.Reset();
    m_flags.Converting = true;
    m_state = TConevInput{};
    m_errorCount = 0;
    m_errors.Clear();
    m_encoderOutput.clear();
    m_observer.ErrorsLogCleared();
    AppParams.KeepFileDates = es.chKeepDates;
    AppParams.LogDir.clear();
    m_observer.SetControlsEnabled(false);
    TCleanup cleanup(*this);

    const QString ffmpeg = LocateFFmpeg(AppParams);
    if (ffmpeg.isEmpty() || !QFileInfo(ffmpeg).isFile()) {
        NotifyUser(MessageKind::Warning, FFmpegNotExistsText(tx));
        return result;
    }
    m_stop.SetFFmpegPath(ffmpeg);
    AppParams.LogDir = QDir::tempPath() + QStringLiteral("/Holtmark_Corvana_") +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd@hh_mm_ss.zzz"));
    m_observer.SetProgress(0);
    m_observer.SetAbortCaption(tx.Abort);
    m_state.FilesTotal = m_list.GetNgCheckedCount();
    result.FilesTotal = m_state.FilesTotal;
    if (m_state.FilesTotal == 0)
        return result;
    m_state.AudioOnly =
        (es.pcVideoFormat == tsAvi ? es.chAviVideoDontCopy : es.chMpgVideoDontCopy) && !es.chAudioDontCopy;
    m_state.ScrollToBottom = AppParams.ScrollProgressToBottom;
    if (!batchFileMode)
        m_observer.ShowProgressWindow(m_state.AudioOnly);

    // Every listed file is a source: no output may land on one of them, whatever the policy.
    QSet<TFileId> sources;
    for (int r = 0; r < m_list.rowCount(); ++r)
        if (const auto id = FileIdOf(m_list.GetNgFullFileName(r)))
            sources.insert(*id);
    const auto isSource = [&](const QString& path) {
        const auto id = FileIdOf(path);
        return id && sources.contains(*id);
    };
    const auto stopRequested = [&] { return m_flags.AbortRequested || m_flags.TerminateRequested; };

    // The output pane's option may be switched while FFmpeg runs; the next line follows it.
    TProgressFeed feed(
        m_encoderOutput, m_state, m_stop,
        [this](const TProgressView& v) {
            m_observer.ShowProgressView(v);
            m_state.HideEncoderOutput = m_observer.HideEncoderOutput();
        },
        ConevTexts());
    feed.Install();
    QList<TScriptJob> jobs;

    for (int row = 0; row < m_list.rowCount(); ++row) {
        if (!m_list.IsChecked(row))
            continue;
        Pause();
        ++m_state.FileNo;
        m_observer.FileStarted(row, m_state.FileNo, m_state.FilesTotal);
        const QString in = m_list.GetNgFullFileName(row);
        m_observer.SetInputFile(in);
        m_observer.SetStatusHtml(QString(), TStatusColor::Normal);

        // Output path.
        QString out = in;
        if (!es.rbOutDirIsInDir) {
            QString dir =
                es.edOutDir.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(es.edOutDir).absoluteFilePath());
            if (!dir.isEmpty() && !QFileInfo(dir).isDir())
                QDir().mkpath(dir);
            if (dir.isEmpty() || !QFileInfo(dir).isDir()) {
                NotifyUser(MessageKind::Warning, ExpandLangText(tx.CantCreateDirectory, es.edOutDir));
                return result;
            }
            out = (dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/')) + NamePart(in);
        }
        out = ChangeFileExt(out, GetExt(es, true));
        if (!batchFileMode)
            m_list.SetStatus(row, tx.Converting);
        QString status = tx.Done;
        TFileOutcome outcome = TFileOutcome::Done;

        // Existing output.
        if (PathExists(out)) {
            if (es.cbOutputExists == 2) {
                if (!batchFileMode)
                    m_list.SetStatus(row, tx.Skipped);
                m_observer.SetStatusHtml(tx.Skipped, TStatusColor::Normal);
                m_observer.SetOutputFileHtml(SkippedOutputHtml(out));
                m_observer.FileFinished(row, tx.Skipped, TFileOutcome::Skipped);
                continue;
            }
            if (es.cbOutputExists != 1 || isSource(out)) {
                out = UniqueFileName(out);
                status = tx.OK_Renamed;
                outcome = TFileOutcome::Renamed;
            } else {
                status = tx.OK_Overwritten;
                outcome = TFileOutcome::Overwritten;
            }
        }

        m_observer.SetProgress(0);
        m_state.HideEncoderOutput = m_observer.HideEncoderOutput();
        m_state.ScrollToBottom = AppParams.ScrollProgressToBottom;
        m_observer.SetOutputFileHtml(OutputHtml(out));
        m_encoderOutput.clear();
        m_observer.SetEncoderOutput(m_encoderOutput, false);
        m_observer.SetStatusHtml(tx.PleaseWait, TStatusColor::Normal);
        ProcessPendingEvents();

        ClearVideoFileInfo(m_source);
        m_source = GetVideoFileInfo(in, ffmpeg);
        m_state.ExpectedFrames = m_source.VideoStreams[0].Frames;
        Pause();

        const TCommandGroups groups = BuildCommandGroups(es, m_source);
        if (groups.Failed)
            return result;
        m_state.TwoPass = IsTwoPass(es);
        if (batchFileMode) {
            if (!IsShellScriptName(scriptFile) && (BatUnsafePath(in) || BatUnsafePath(out))) {
                NotifyUser(MessageKind::Warning,
                           QStringLiteral("A batch file cannot name \"%1\": the name holds a line break.").arg(in));
                return result;
            }
            if (out.isEmpty())
                continue;
            jobs << TScriptJob{m_state.FileNo, groups, in, out, m_state.TwoPass};
        }

        std::uint32_t exitCode = 0;
        TFileTimes times;
        if (out.isEmpty()) {
            // Every numbered name exists: nothing can be written without overwriting.
            exitCode = 1;
            m_encoderOutput = QStringList{QStringLiteral("No free output file name.")};
            status = tx.Error + QStringLiteral(" (%1)").arg(exitCode);
            RecordError(exitCode, in, out);
        } else if (!m_state.TwoPass) {
            if (!batchFileMode) {
                m_encoderOutput.clear();
                if (AppParams.KeepFileDates)
                    times = ReadFileTimes(in);
                if (!stopRequested())
                    exitCode = RunConsole(ffmpeg, CommandArguments(groups, in, out), m_encoderOutput);
                if (exitCode != 0) {
                    status = tx.Error + QStringLiteral(" (%1)").arg(exitCode);
                    RecordError(exitCode, in, out);
                }
            }
        } else {
            if (!QDir().mkpath(AppParams.LogDir))
                AppParams.LogDir.clear();
            if (!batchFileMode) {
                for (int pass = 1; pass <= 2; ++pass) {
                    if (exitCode != 0 || stopRequested())
                        break;
                    m_state.PassNo = pass;
                    m_encoderOutput.clear();
                    if (pass == 1 && AppParams.KeepFileDates)
                        times = ReadFileTimes(in);
                    exitCode = RunConsole(ffmpeg, CommandArguments(groups, in, out, pass), m_encoderOutput, {},
                                          AppParams.LogDir);
                    if (exitCode != 0) {
                        status = tx.Error + QStringLiteral(" = %1").arg(exitCode);
                        RecordError(exitCode, in, out);
                    }
                }
            }
        }

        const bool stop = stopRequested();
        result.Stopped = result.Stopped || stop;
        if (!stop)
            m_observer.SetProgress(100);
        else
            status = tx.Aborted;
        if (stop)
            outcome = TFileOutcome::Aborted;
        else if (exitCode != 0)
            outcome = TFileOutcome::Failed;
        m_observer.SetStatusHtml(QStringLiteral("<b>") + status + QStringLiteral("</b>"),
                                 stop || exitCode != 0 ? TStatusColor::Error : TStatusColor::OK);
        if (!batchFileMode) {
            m_list.SetStatus(row, status);
            if (!out.isEmpty() && QFileInfo(out).isFile() && QFileInfo(out).size() == 0 && !isSource(out))
                DeleteEmptyFile(out);
            if (AppParams.KeepFileDates && times.Read && QFileInfo(out).isFile())
                ApplyFileTimes(out, times);
        }
        m_observer.FileFinished(row, status, outcome);
        if (stop)
            break;
    }

    if (batchFileMode) {
        WriteScriptFile(scriptFile, ffmpeg, jobs);
        result.ScriptWritten = true;
    }
    m_observer.SetAbortCaption(tx.Close);
    result.Stopped = result.Stopped || stopRequested();
    result.Terminated = m_flags.TerminateRequested;
    result.ErrorCount = m_errorCount;
    result.Completed = true;
    cleanup.Run();
    if (m_errorCount > 0)
        m_observer.ShowErrors(m_errorCount, !m_flags.TerminateRequested);

    // A batch-file export converts nothing, so it never closes the program or powers off.
    if (!batchFileMode && result.FilesTotal > 0 && !result.Stopped && m_errorCount == 0) {
        if (es.cbAfterConversion == 2 && !m_options.PowerOffCommand.isEmpty())
            QProcess::startDetached(m_options.PowerOffCommand.first(), m_options.PowerOffCommand.mid(1));
        if (es.cbAfterConversion == 1 || es.cbAfterConversion == 2)
            m_observer.CloseMainWindow();
    }
    return result;
}

} // namespace crvn
