/*
 * Drives a batch over the list's checked rows, either converting each file with FFmpeg or
 * collecting its commands into a batch file. Run resets the shared state, finds FFmpeg and then,
 * for each row, plans the output name, applies the existing-output policy, analyses the source and
 * builds the command groups. Each file then gets one or two FFmpeg runs, or a script job. FFmpeg's
 * output lines reach the observer and TBatchEstimate through the progress feed, while pause and
 * abort act on the running process group by signals. TCleanup puts controls, row status and pause
 * state back on every exit path; the end of Run writes the script, shows errors and performs the
 * after-conversion action.
 */
#include "batch/batch.h"

#include "batch/batchfiles.h"
#include "batch/exportscript.h"
#include "batch/prefetch.h"
#include "core/appparams.h"
#include "core/eventpump.h"
#include "core/notifier.h"
#include "encoder/builder.h"
#include "encoder/conrun.h"
#include "encoder/ffanalysis.h"
#include "encoder/ffmpegiface.h"
#include "filelist/filelist.h"
#include "lang/appstrings.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>

namespace crvn {


// Runs the cleanup exactly once, also when a run throws.
class TBatchDriver::TCleanup
{
public:
    explicit TCleanup(TBatchDriver& d) : m_d(d) {}
    // The destructor swallows exceptions because it may run during unwinding from a throw inside
    // Run; on the normal path Run calls cleanup earlier, and m_done turns this second call into
    // nothing.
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
        // Also after an early exit: the button closes the window again and no row stays "Converting".
        m_d.m_observer.SetAbortCaption(AppStrings.Main.Close);
        // The row is put back only while it still reads Converting, so a final word already
        // written (Done, Error, Skipped) stays.
        if (m_d.m_currentRow >= 0 && m_d.m_list.IsValidRowIndex(m_d.m_currentRow) &&
            m_d.m_list.Status(m_d.m_currentRow) == AppStrings.Main.Converting)
            m_d.m_list.SetStatus(m_d.m_currentRow, m_d.m_currentRowStatus);
        m_d.m_currentRow = -1;
        // The resume comes before m_inRun is cleared, because SignalRun sends nothing once m_inRun
        // is false and a stopped FFmpeg would stay stopped.
        if (m_d.m_paused) {
            m_d.m_paused = false;
            m_d.SignalRun(SIGCONT);
            m_d.m_estimate.SetPaused(false);
        }
        m_d.m_inRun = false;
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
    return FirstFreeNumberedName(path, PathExists);
}

void TBatchDriver::ClearLogs(const QString& logDir)
{
    if (logDir.isEmpty())
        return;
    const QDir dir(logDir);
    if (!dir.exists())
        return;
    // Only the known two-pass statistics files are removed; QDir::rmdir removes only an empty
    // folder, so a folder still holding anything else is kept.
    for (std::string_view f : ff::TwoPassLogFiles)
        QFile::remove(dir.filePath(QString::fromLatin1(f.data(), qsizetype(f.size()))));
    dir.rmdir(dir.absolutePath());
}

void TBatchDriver::Breather()
{
    QElapsedTimer t;
    t.start();
    // The wait is the remaining time plus 1 ms so one wait normally covers the rest: with PauseMs
    // 150 and 40 ms gone it waits up to 111 ms.
    while (t.elapsed() < m_options.PauseMs)
        AwaitEvents(static_cast<int>(m_options.PauseMs - t.elapsed() + 1), 10);
    WaitWhilePaused();
}

void TBatchDriver::WaitWhilePaused()
{
    // Resume and Abort are events: a wait for events ends with them.
    while (m_paused && !m_flags.AbortRequested && !m_flags.TerminateRequested)
        AwaitEvents(ConsoleEventWaitMs, 10);
}

// The analysis runs FFmpeg without letting events through, so it goes to a thread of its own while the window
// keeps going.
TVideoFileInfo TBatchDriver::Analyse(const QString& in, const QString& ffmpeg,
                                     const std::function<void()>& meanwhile) const
{
    const auto done = std::make_shared<std::atomic<bool>>(false);
    // std::launch::async forces a separate thread, so GetVideoFileInfo cannot run deferred on this
    // thread inside get().
    auto analysis = std::async(std::launch::async, [in, ffmpeg, done] {
        // Marked once the result is made (also when the analysis throws); the future is ready moments later.
        struct TDone
        {
            std::shared_ptr<std::atomic<bool>> Flag;
            // A destructor marks the flag on both a normal return and an exception, so the wait
            // loop below always ends; WakeEventWait cuts short the current event wait instead of
            // letting it run out.
            ~TDone()
            {
                *Flag = true;
                WakeEventWait();
            }
        } mark{done};
        return GetVideoFileInfo(in, ffmpeg);
    });
    // meanwhile runs on the calling thread while the analysis is already under way.
    if (meanwhile)
        meanwhile();
    // Polling the atomic rather than waiting on the future keeps window events flowing.
    while (!*done)
        AwaitEvents(ConsoleEventWaitMs, 2);
    // get() also rethrows an exception thrown by GetVideoFileInfo on the analysis thread.
    return analysis.get();
}

TVideoFileInfo TBatchDriver::AnalyseInTurn(TAnalysisPrefetch& prefetch, int row, const QString& in,
                                           const QString& ffmpeg, bool lookAhead)
{
    const auto ahead = [&] {
        if (lookAhead)
            prefetch.Ahead(UpcomingFiles(row, TAnalysisPrefetch::GroupSize), ffmpeg);
    };
    // A file not analysed ahead (the first) is analysed on its own, the run for those after it begins meanwhile.
    if (auto ready = prefetch.Take(in, ProcessPendingEvents)) {
        ahead();
        return std::move(*ready);
    }
    return Analyse(in, ffmpeg, ahead);
}

QStringList TBatchDriver::UpcomingFiles(int row, int count) const
{
    QStringList files;
    // Unchecked rows are skipped and do not count towards count.
    for (int r = row + 1; r < m_list.rowCount() && files.size() < count; ++r)
        if (m_list.IsChecked(r))
            files << m_list.GetNgFullFileName(r);
    return files;
}

bool TBatchDriver::Abort()
{
    // Resuming first also restarts the estimate's clock and sends SIGCONT before the stop request.
    if (m_paused)
        SetPaused(false);
    return m_stop.Abort();
}

// The runner starts FFmpeg in a process group of its own; signalling the group also reaches what FFmpeg started.
void TBatchDriver::SignalRun(int sig) const
{
    if (!m_inRun)
        return;
    // A negative pid signals the whole process group; if that fails, the process alone is
    // signalled. The pid > 0 check matters because kill(0) would signal this program's own group.
    if (const auto pid = static_cast<pid_t>(RunningProcessId()); pid > 0)
        if (::kill(-pid, sig) != 0)
            ::kill(pid, sig);
}

bool TBatchDriver::SetPaused(bool paused)
{
    // A repeated request changes nothing and reports success only while a batch converts.
    if (paused == m_paused)
        return m_flags.Converting;
    // Pausing is refused when nothing converts or a stop is pending; resuming is always allowed,
    // so Abort can unpause.
    if (paused && (!m_flags.Converting || m_flags.AbortRequested || m_flags.TerminateRequested))
        return false;
    m_paused = paused;
    // Between runs SignalRun sends nothing; the pause still takes effect because RunFFmpeg waits
    // in WaitWhilePaused before starting.
    SignalRun(paused ? SIGSTOP : SIGCONT);
    m_estimate.SetPaused(paused);
    ReportProgress(true);
    return true;
}

void TBatchDriver::ReportProgress(bool now)
{
    // Per output line would be far more often than anyone reads a clock.
    const qint64 t = QDateTime::currentMSecsSinceEpoch();
    // Reports are throttled to one per 250 ms: after a report at 1000 ms, a line at 1100 ms is
    // dropped and one at 1260 ms is sent.
    if (!now && t - m_lastReportMs < 250)
        return;
    m_lastReportMs = t;
    m_observer.BatchProgress(m_estimate.Progress());
}

std::uint32_t TBatchDriver::RunFFmpeg(const QString& ffmpeg, const QStringList& args, int pass, const QString& workDir)
{
    WaitWhilePaused();
    // Stopped while paused between runs: nothing more starts.
    if (m_flags.AbortRequested || m_flags.TerminateRequested)
        return 0;
    m_estimate.RunStarted(pass);
    m_inRun = true;
    std::uint32_t code = 0;
    try {
        code = RunConsole(ffmpeg, args, m_encoderOutput, {}, workDir);
    } catch (...) {
        m_inRun = false;
        m_estimate.RunEnded();
        throw;
    }
    m_inRun = false;
    // Only a clean finish counts the run as 100%; a failed or stopped run keeps its last reported
    // percent.
    if (code == 0 && !m_flags.AbortRequested && !m_flags.TerminateRequested)
        m_estimate.RunProgress(100);
    m_estimate.RunEnded();
    return code;
}

void TBatchDriver::RecordError(std::uint32_t exitCode, const QString& in, const QString& out)
{
    ++m_errorCount;
    FilterEncoderOutput(m_encoderOutput);
    m_observer.SetEncoderOutput(m_encoderOutput, AppParams.ScrollProgressToBottom);
    const QString text =
        QStringLiteral("ExitCode: %1\r\n").arg(exitCode) + m_encoderOutput.join(QStringLiteral("\r\n"));
    // The observer gets the lines AddRecord made and the new count.
    m_observer.ErrorRecordAdded(m_errors.AddRecord(text, in, out, m_errorCount), m_errorCount);
}

TBatchResult TBatchDriver::Run(const EncoderSettings& es, const QString& scriptFile)
{
    TBatchResult result;
    // Events run during a batch, so a second Convert or ExportScript may arrive; it returns an
    // empty result and leaves the running batch alone.
    if (m_flags.Converting)
        return result;
    const bool batchFileMode = !scriptFile.isEmpty();
    const TMainModuleStrings& tx = AppStrings.Main;

    m_stop.Reset();
    m_paused = false;
    m_currentRow = -1;
    m_flags.Converting = true;
    m_state = TConevInput{};
    m_errorCount = 0;
    m_errors.Clear();
    m_encoderOutput.clear();
    m_observer.ErrorsLogCleared();
    AppParams.KeepFileDates = es.chKeepDates;
    AppParams.LogDir.clear();
    m_observer.SetControlsEnabled(false);
    // Built after the controls are disabled, so every early return below enables them again
    // through the destructor.
    TCleanup cleanup(*this);

    const QString ffmpeg = LocateFFmpeg(AppParams);
    if (ffmpeg.isEmpty() || !QFileInfo(ffmpeg).isFile()) {
        NotifyUser(MessageKind::Warning, FFmpegNotExistsText(tx));
        return result;
    }
    m_stop.SetFFmpegPath(ffmpeg);
    // A fresh time-stamped folder per batch; it is created only when a file needs two passes.
    AppParams.LogDir = QDir::tempPath() + QStringLiteral("/Holtmark_Corvana_") +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd@hh_mm_ss.zzz"));
    m_observer.SetProgress(0);
    m_observer.SetAbortCaption(tx.Abort);
    m_state.FilesTotal = m_list.GetNgCheckedCount();
    result.FilesTotal = m_state.FilesTotal;
    // No checked row: Completed stays false and the cleanup runs from the destructor.
    if (m_state.FilesTotal == 0)
        return result;
    QList<double> durations;
    for (int r = 0; r < m_list.rowCount(); ++r)
        if (m_list.IsChecked(r))
            durations << m_list.Cell(r, colDuration).toDouble();
    m_estimate.Start(durations, IsTwoPass(es) ? 2 : 1);
    m_state.AudioOnly =
        (es.pcVideoFormat == tsAvi ? es.chAviVideoDontCopy : es.chMpgVideoDontCopy) && !es.chAudioDontCopy;
    m_state.ScrollToBottom = AppParams.ScrollProgressToBottom;
    if (!batchFileMode)
        m_observer.ShowProgressWindow(m_state.AudioOnly);

    // Every listed file is a source: no output may land on one of them, whatever the policy.
    QSet<TFileId> sources;
    // Sources are compared by FileIdOf rather than by path text; a file whose id cannot be read is
    // not entered.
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
            // Only a conversion run feeds the estimate, and a negative percent means the line
            // carried none.
            if (m_inRun && v.Percent >= 0) {
                m_estimate.RunProgress(v.Percent);
                ReportProgress(false);
            }
        },
        ConevTexts());
    feed.Install();
    QList<TScriptJob> jobs;
    QStringList noFreeName;
    // In parallel mode RunJobs handles every row; the loop then starts at rowCount and does
    // nothing.
    const bool parallel = !batchFileMode && m_options.Jobs > 1;
    if (parallel && !RunJobs(es, ffmpeg, isSource, result))
        return result;
    // The next files are analysed while this one converts.
    TAnalysisPrefetch prefetch;

    for (int row = parallel ? m_list.rowCount() : 0; row < m_list.rowCount(); ++row) {
        if (!m_list.IsChecked(row))
            continue;
        // The estimate takes the zero-based index before FileNo is counted up: the third checked
        // file is index 2 and FileNo becomes 3.
        m_estimate.FileStarted(m_state.FileNo);
        Breather();
        ++m_state.FileNo;
        m_observer.FileStarted(row, m_state.FileNo, m_state.FilesTotal);
        ReportProgress(true);
        const QString in = m_list.GetNgFullFileName(row);
        m_observer.SetInputFile(in);
        m_observer.SetStatusHtml(QString(), TStatusColor::Normal);

        // Output path.
        QString out = PlannedOutputPath(es, in);
        // An empty planned path means the output folder could not be made, which ends the whole
        // batch.
        if (out.isEmpty()) {
            NotifyUser(MessageKind::Warning, ExpandLangText(tx.CantCreateDirectory, es.edOutDir));
            return result;
        }
        if (!batchFileMode) {
            m_currentRow = row;
            m_currentRowStatus = m_list.Status(row);
            m_list.SetStatus(row, tx.Converting);
        }
        QString status = tx.Done;
        TFileOutcome outcome = TFileOutcome::Done;

        // Existing output.
        if (PathExists(out)) {
            // Policy 2 skips the file, 1 overwrites, and any other value renames. An overwrite
            // becomes a rename when the existing output is itself one of the listed sources.
            if (es.cbOutputExists == 2) {
                if (!batchFileMode)
                    m_list.SetStatus(row, tx.Skipped);
                m_observer.SetStatusHtml(tx.Skipped, TStatusColor::Normal);
                m_observer.SetOutputFileHtml(SkippedOutputHtml(out));
                m_currentRow = -1;
                m_observer.FileFinished(row, tx.Skipped, TFileOutcome::Skipped);
                // Passing true drops this file's weight from the percentage and the time left.
                m_estimate.FileFinished(true);
                ReportProgress(true);
                continue;
            }
            if (es.cbOutputExists != 1 || isSource(out)) {
                // The result may be empty when every numbered name exists; that case is handled
                // below.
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
        // The look-ahead is off in batch-file mode and once a stop is asked.
        m_source = AnalyseInTurn(prefetch, row, in, ffmpeg, !batchFileMode && !stopRequested());
        m_state.ExpectedFrames = m_source.VideoStreams[0].Frames;
        // The analysed duration replaces the list's value for this file, indexed from zero.
        m_estimate.SetDuration(m_state.FileNo - 1, m_source.Duration);
        Breather();

        const TCommandGroups groups = BuildCommandGroups(es, m_source);
        // Command groups that cannot be built end the batch at once.
        if (groups.Failed)
            return result;
        m_state.TwoPass = IsTwoPass(es);
        if (batchFileMode) {
            // Only a name in a batch file other than a shell script is checked for line breaks.
            if (!IsShellScriptName(scriptFile) && (BatUnsafePath(in) || BatUnsafePath(out))) {
                NotifyUser(MessageKind::Warning,
                           QStringLiteral("A batch file cannot name \"%1\": the name holds a line break.").arg(in));
                return result;
            }
            // In batch-file mode a file without a free name is left out of the script and listed
            // in a warning afterwards.
            if (out.isEmpty()) {
                noFreeName << in;
                continue;
            }
            jobs << TScriptJob{m_state.FileNo, groups, in, out, m_state.TwoPass};
        }

        std::uint32_t exitCode = 0;
        TFileTimes times;
        // In conversion mode a missing free name is recorded as error 1 without running FFmpeg.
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
                    exitCode = RunFFmpeg(ffmpeg, CommandArguments(groups, in, out), 1, {});
                if (exitCode != 0) {
                    status = tx.Error + QStringLiteral(" (%1)").arg(exitCode);
                    RecordError(exitCode, in, out);
                }
            }
        } else {
            // If the log folder cannot be made, LogDir is cleared and the passes run with an empty
            // work folder.
            if (!QDir().mkpath(AppParams.LogDir))
                AppParams.LogDir.clear();
            if (!batchFileMode) {
                for (int pass = 1; pass <= 2; ++pass) {
                    // Pass 2 is skipped when pass 1 failed or a stop was asked.
                    if (exitCode != 0 || stopRequested())
                        break;
                    m_state.PassNo = pass;
                    m_encoderOutput.clear();
                    if (pass == 1 && AppParams.KeepFileDates)
                        times = ReadFileTimes(in);
                    exitCode = RunFFmpeg(ffmpeg, CommandArguments(groups, in, out, pass), pass, AppParams.LogDir);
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
            // A zero-size output left by a failed or stopped run is deleted, unless it is one of
            // the sources.
            if (!out.isEmpty() && QFileInfo(out).isFile() && QFileInfo(out).size() == 0 && !isSource(out))
                DeleteEmptyFile(out);
            // Dates are copied only when they were read before the run and the output file exists.
            if (AppParams.KeepFileDates && times.Read && QFileInfo(out).isFile())
                ApplyFileTimes(out, times);
        }
        m_currentRow = -1;
        m_observer.FileFinished(row, status, outcome);
        m_estimate.FileFinished(false);
        ReportProgress(true);
        if (stop)
            break;
    }
    // Analyses taken ahead are dropped once the loop ends, including on a stop.
    prefetch.Cancel();

    if (batchFileMode) {
        // Reached only when the loop ran through; every early return above writes no script.
        WriteScriptFile(scriptFile, ffmpeg, jobs);
        result.ScriptWritten = true;
        if (!noFreeName.isEmpty())
            NotifyUser(MessageKind::Warning,
                       QStringLiteral("Every numbered output name (_001 to _100000) is taken; the batch file leaves "
                                      "out:\n%1")
                           .arg(noFreeName.join(QLatin1Char('\n'))));
    }
    result.Stopped = result.Stopped || stopRequested();
    result.Terminated = m_flags.TerminateRequested;
    result.ErrorCount = m_errorCount;
    result.Completed = true;
    // The cleanup runs here, before errors are shown and the window may close; the destructor
    // later does nothing.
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
