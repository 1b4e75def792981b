#pragma once
/// The progress window of a conversion: input and output file, status line, progress bar, FFmpeg's output,
/// the batch's file count and time left, Abort/Close and Pause/Resume.
///
/// The batch reports per output line; the window keeps only the latest report and shows it on a timer, at
/// most RefreshIntervalMs apart, appending new output lines to the pane instead of setting it whole.

#include "batch/batch.h"
#include "settings/settingsfile.h"

#include <QTimer>
#include <QWidget>

class QAction;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace crvn {

/// Brings a window to the front where the platform can.
void RaiseWindow(QWidget* w);

class TFormProgress : public QWidget
{
    Q_OBJECT
public:
    static constexpr int RefreshIntervalMs = 50;
    /// The output pane keeps this many lines; a failed run's whole output goes to its error record.
    static constexpr int MaxPaneLines = 2000;

    explicit TFormProgress(QWidget* parent = nullptr);
    /// Copies the current texts of the string tables into the window.
    void SetLang();
    /// Section PROGRESS of the settings file: the options, the size and the automatic scrolling.
    void LoadSettings();
    /// The options and size as the settings file keeps them.
    TProgressSettings Settings() const;

    /// A batch runs: the abort action stops it and Pause is offered.
    void SetConverting(bool converting);
    bool Converting() const { return m_converting; }
    void SetPaused(bool paused);
    bool HideEncoderOutput() const;
    bool CloseAfterConversion() const;

    // What the batch shows.
    void ShowForBatch(bool audioOnly, QWidget* over);
    void SetAbortCaption(const QString& caption);
    void SetProgress(int percent);
    void SetInputFile(const QString& path);
    void SetOutputFileHtml(const QString& html);
    void SetStatusHtml(const QString& html, TStatusColor color);
    void SetEncoderOutput(const QStringList& lines, bool scrollToBottom);
    void ShowProgressView(const TProgressView& view);
    void SetBatchProgress(const TBatchProgress& progress);
    /// The caption returns to Progress.Caption.
    void ResetCaption();
    /// End of a batch: hides the window when "Close after conversion" is on (a minimised main window stays so).
    void CloseAfterBatch(QWidget* mainWindow);

    /// Shows a pending report at once.
    void Flush();
    void ScrollMemoToBottom();
    /// How often the window was redrawn from reports, and the pane set whole (for tests and benchmarks).
    int Refreshes() const { return m_refreshes; }
    int PaneResets() const { return m_paneResets; }

signals:
    /// Abort (button, action or closing the window) while a batch runs.
    void AbortRequested();
    void PauseRequested(bool paused);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildUi();
    void PrepareControls();
    void ApplyPending();
    /// Output lines [offset, offset + tail.size()) of a list of `size` lines starting with `first`.
    struct TPaneUpdate
    {
        qsizetype Size = 0;
        QString First;
        qsizetype Offset = 0;
        QStringList Tail;
    };
    void UpdatePane(const TPaneUpdate& u, bool scrollToBottom);
    void RepaintPane();
    void ResetPane(const TPaneUpdate& u);
    void SetBarValue(int percent);
    void SetBarLevel(int percent);

    QLabel* m_lblEncoderOutput = nullptr;
    QCheckBox* m_chHideEncoderOutput = nullptr;
    QCheckBox* m_chCloseAfterConversion = nullptr;
    QPlainTextEdit* m_me = nullptr;
    QLabel* m_lblInputFileDesc = nullptr;
    QLabel* m_lblInputFile = nullptr;
    QLabel* m_lblOutputFileDesc = nullptr;
    QLabel* m_lblOutputFile = nullptr;
    QLabel* m_lblStatusDesc = nullptr;
    QLabel* m_lblStatus = nullptr;
    QLabel* m_lblProgress = nullptr;
    QProgressBar* m_pbFile = nullptr;
    QLabel* m_lblBatch = nullptr;
    QAction* m_actAbort = nullptr;
    QAction* m_actPause = nullptr;
    QPushButton* m_btnAbort = nullptr;
    QPushButton* m_btnPause = nullptr;
    QTimer m_refresh;

    bool m_converting = false;
    bool m_paused = false;
    bool m_pending = false; ///< m_view and m_pane wait for the refresh
    // The batch line waits for the same refresh, so that one repaint shows both.
    QString m_pendingBatchText;
    bool m_batchPending = false;
    // The latest report without its output lines: holding the batch's list would make the runner copy it whole
    // on its next line.
    TProgressView m_view;
    TPaneUpdate m_pane;
    TBatchProgress m_batch;
    int m_refreshes = 0;
    int m_paneResets = 0;
    // What the pane shows of the current output list: its first `m_paneCount` lines (or their tail).
    qsizetype m_paneCount = 0;
    QString m_paneFirst;
    QString m_paneLast;
    bool m_lastLineOnly = false; ///< the pane's edit under way redraws its last line only
    QString m_panePrev;
};

} // namespace crvn
