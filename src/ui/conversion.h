#pragma once
/// A conversion started from the main window: drives the batch, the status cells, the progress window and
/// the errors window, and tells the main window when to lock and unlock itself.
///
/// The batch runs on the window thread, as the runner was built to: while FFmpeg runs, the runner lets
/// pending events through every output line and at least every 50 ms, so clicks, timers and repaints go on.
/// Every handler that may run meanwhile only asks (stop, pause, close later); nothing the batch uses is freed
/// before it has returned.

#include "batch/batch.h"
#include "encoder/encodersettings.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace crvn {

class TFileList;
class TFormErrors;
class TFormProgress;

/// What the conversion needs from the main window.
class TConversionHost
{
public:
    virtual ~TConversionHost() = default;
    virtual QWidget* HostWindow() = 0;
    virtual TFileList& FileList() = 0;
    /// The settings as the controls hold them now (encoder settings and job options).
    virtual EncoderSettings CurrentSettings() = 0;
    /// DisableAll (true) / EnableAll (false), with a control-state pass after unlocking.
    virtual void LockWindow(bool locked) = 0;
    /// The after-conversion action "close the program"; also the close that AbortAndClose put off.
    virtual void CloseApplication() = 0;
};

class TConversion : public QObject
{
    Q_OBJECT
public:
    explicit TConversion(TConversionHost& host, QObject* parent = nullptr);
    ~TConversion() override;

    /// The power-off command and the short pauses (tests give a harmless command and no pauses).
    void SetOptions(const TBatchOptions& options) { m_options = options; }

    /// The progress and errors windows, made on first use as windows of HostWindow(). The main window's
    /// "Show progress window" and "Show / hide error log" actions show them.
    TFormProgress& ProgressWindow();
    TFormErrors& ErrorsWindow();

    /// The Convert action. Returns at once; the batch starts from the event loop. Ignored while one runs.
    void Start();
    bool IsRunning() const { return m_running || m_startPending; }
    /// Asks the running batch to stop: FFmpeg gets the stop key (a paused one is resumed first), is killed if
    /// it does not react, the file is marked "Aborted". Returns at once; Finished follows when the batch has
    /// ended. Safe from any handler; does nothing when no batch runs.
    void Abort();
    /// For the main window's close event while a batch runs: Abort, and once the batch has ended call
    /// CloseApplication. The close event itself should be ignored (the window must stay alive until then).
    /// Without a running batch, calls CloseApplication at once.
    void AbortAndClose();
    /// Pause (true) or resume the running FFmpeg. False when no batch runs.
    bool SetPaused(bool paused);
    bool Paused() const;
    /// The batch's file count, percentage and time left (zeros when idle).
    TBatchProgress Progress() const;
    /// The errors of the last batch.
    int ErrorCount() const { return m_lastErrorCount; }
    /// The driver of the running batch, null when idle.
    TBatchDriver* Driver() const { return m_driver; }

signals:
    void Started();
    void Finished();

private:
    void Run();

    TConversionHost& m_host;
    TBatchOptions m_options;
    QPointer<TFormProgress> m_progress;
    QPointer<TFormErrors> m_errors;
    TBatchDriver* m_driver = nullptr;
    bool m_running = false;
    bool m_startPending = false;
    bool m_closeWhenDone = false;
    int m_lastErrorCount = 0;
};

/// SIGTERM and SIGINT to the program close `window` the way its close button does (through the event loop,
/// so a running batch is aborted first). Call once after the main window exists.
void CloseOnTerminationSignal(QWidget* window);

} // namespace crvn
