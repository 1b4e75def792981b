#pragma once
/// The batch conversion driver: converts every checked file of the list, one after another, with the current
/// encoder settings, or writes the same commands as a batch file. It talks to the window or the command-line
/// program only through TBatchObserver and the notifier.

#include "batch/batchestimate.h"
#include "batch/errorlog.h"
#include "core/types.h"
#include "encoder/conev.h"
#include "encoder/encodersettings.h"
#include "encoder/stopper.h"
#include "media/videofileinfo.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace crvn {

class TFileList;
class TAnalysisPrefetch;

/// How a file of the batch ended.
enum class TFileOutcome { Done, Renamed, Overwritten, Skipped, Failed, Aborted };

/// The colour of the progress window's status line.
enum class TStatusColor { Normal, OK, Error };

/// What a batch reports to the window or the command-line program. Every method has a harmless default.
class TBatchObserver
{
public:
    virtual ~TBatchObserver() = default;

    /// DisableAll (false) at the start, EnableAll (true) in the cleanup.
    virtual void SetControlsEnabled(bool /*enabled*/) {}
    /// The errors log was emptied and its window takes the caption Errors.Caption.
    virtual void ErrorsLogCleared() {}
    /// A record was appended to the errors log.
    virtual void ErrorRecordAdded(const QStringList& /*recordLines*/, int /*errorCount*/) {}
    /// The conversion proper begins (never in batch-file mode): the progress window is shown; the progress bar
    /// and its label are hidden for an audio-only batch.
    virtual void ShowProgressWindow(bool /*audioOnly*/) {}
    /// The abort button's caption: Main.Abort during a batch, Main.Close after it.
    virtual void SetAbortCaption(const QString& /*caption*/) {}
    virtual void SetProgress(int /*percent*/) {}
    virtual void SetInputFile(const QString& /*path*/) {}
    virtual void SetOutputFileHtml(const QString& /*html*/) {}
    virtual void SetStatusHtml(const QString& /*html*/, TStatusColor /*color*/) {}
    /// The output pane shows these lines (scrolled to the end when asked).
    virtual void SetEncoderOutput(const QStringList& /*lines*/, bool /*scrollToBottom*/) {}
    /// What the line handler computed from FFmpeg's latest output (bar, status line, titles, output pane).
    virtual void ShowProgressView(const TProgressView& /*view*/) {}
    /// A checked row is about to be handled (FileNo of FilesTotal).
    virtual void FileStarted(int /*row*/, int /*fileNo*/, int /*filesTotal*/) {}
    /// The row's file is finished; its status cell already holds the word (not in batch-file mode).
    virtual void FileFinished(int /*row*/, const QString& /*status*/, TFileOutcome /*outcome*/) {}
    /// The application title returns to its plain text and the progress window takes Progress.Caption.
    virtual void ResetTitles() {}
    /// End of the cleanup (every exit path): the progress window may close (its "close after conversion").
    virtual void CleanupDone() {}
    /// After a batch with errors: the errors window is shown unless FFmpeg had to be killed; its caption
    /// becomes Main.Errors + " (N)".
    virtual void ShowErrors(int /*errorCount*/, bool /*show*/) {}
    /// The after-conversion action closes the program.
    virtual void CloseMainWindow() {}
    /// Whether the progress window's "Don't show encoder output" is on.
    virtual bool HideEncoderOutput() const { return false; }
    /// File N of M, the batch's percentage and the time left; at every file's start and end, on pause and
    /// resume, and a few times a second while FFmpeg runs.
    virtual void BatchProgress(const TBatchProgress& /*progress*/) {}
};

/// Fixed for the life of a driver.
struct TBatchOptions
{
    /// The short pauses (letting events run) before and after each analysis.
    int PauseMs = 150;
    /// The command that powers the computer off (after-conversion action 2).
    QStringList PowerOffCommand{QStringLiteral("systemctl"), QStringLiteral("poweroff")};
    /// How many files convert at once, each FFmpeg on a runner and thread of its own (the command-line
    /// program's --jobs); 1 converts one after another with the live progress display.
    int Jobs = 1;
};

struct TBatchResult
{
    int FilesTotal = 0;
    int ErrorCount = 0;
    bool Completed = false;  ///< the loop ran to its end (no early exit)
    bool Stopped = false;    ///< a stop was requested during the batch
    bool Terminated = false; ///< FFmpeg had to be killed
    bool ScriptWritten = false;
};

class TBatchDriver
{
public:
    TBatchDriver(TFileList& list, TBatchObserver& observer, TBatchOptions options = {});

    /// actConvertExecute: converts every checked row with the settings.
    TBatchResult Convert(const EncoderSettings& es);
    /// The batch in batch-file mode: analyses and names every checked file and writes their commands to
    /// fileName (a shell script when it ends in ".sh"); converts nothing and leaves the status column alone.
    /// Nothing is written when the batch ends early.
    TBatchResult ExportScript(const EncoderSettings& es, const QString& fileName);

    /// actAbortExecute: the stop key, then the forced stop 2.5 s later. False when no batch runs. A paused
    /// FFmpeg is resumed first, so that it reads the key.
    bool Abort();
    /// Stops (true) or continues (false) the running FFmpeg with its process group; while paused no further
    /// run starts and the time-left estimate stands still. False when no batch runs or a stop was asked.
    bool SetPaused(bool paused);
    bool Paused() const { return m_paused; }
    /// File N of M, percentage and time left, as last computed.
    TBatchProgress Progress() const { return m_estimate.Progress(); }
    const TStopFlags& Flags() const { return m_flags; }
    bool Converting() const { return m_flags.Converting; }
    int ErrorCount() const { return m_errorCount; }
    const TErrorsLog& ErrorsLog() const { return m_errors; }
    /// The state the progress display reads (file numbers, pass, flags).
    const TConevInput& State() const { return m_state; }

    /// The first free name among path_001.ext, path_002.ext ... path_100000.ext; empty when all exist.
    static QString UniqueFileName(const QString& path);
    /// Deletes FFmpeg's two-pass statistics from logDir, then the folder itself; failures are ignored.
    static void ClearLogs(const QString& logDir);

private:
    class TCleanup;
    TBatchResult Run(const EncoderSettings& es, const QString& scriptFile);
    /// The conversion loop with several files at once (batchjobs.cpp); false after an early exit.
    bool RunJobs(const EncoderSettings& es, const QString& ffmpeg,
                 const std::function<bool(const QString&)>& isSource, TBatchResult& result);
    void RecordError(std::uint32_t exitCode, const QString& in, const QString& out);
    /// The short wait before and after each analysis; events run meanwhile and a pause holds it.
    void Breather();
    void WaitWhilePaused();
    /// The file's own analysis off the window thread; meanwhile runs once it has begun.
    TVideoFileInfo Analyse(const QString& in, const QString& ffmpeg, const std::function<void()>& meanwhile = {}) const;
    /// The row's analysis: the one taken ahead if its file is unchanged, else its own; with lookAhead the run
    /// for the files after it is asked for too.
    TVideoFileInfo AnalyseInTurn(TAnalysisPrefetch& prefetch, int row, const QString& in, const QString& ffmpeg,
                                 bool lookAhead);
    /// Up to count checked files after the row, in list order.
    QStringList UpcomingFiles(int row, int count) const;
    std::uint32_t RunFFmpeg(const QString& ffmpeg, const QStringList& args, int pass, const QString& workDir);
    void ReportProgress(bool now);
    void SignalRun(int sig) const;

    TFileList& m_list;
    TBatchObserver& m_observer;
    TBatchOptions m_options;
    TStopFlags m_flags;
    TStopControl m_stop{m_flags};
    TConevInput m_state;
    TErrorsLog m_errors;
    int m_errorCount = 0;
    QStringList m_encoderOutput;
    TVideoFileInfo m_source;
    TBatchEstimate m_estimate;
    qint64 m_lastReportMs = 0;
    bool m_paused = false;
    bool m_inRun = false;       ///< a conversion run (not an analysis) is going on
    int m_currentRow = -1;      ///< the row marked "Converting", until its final word is written
    QString m_currentRowStatus; ///< what that row read before
};

} // namespace crvn
