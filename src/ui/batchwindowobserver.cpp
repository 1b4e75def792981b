/*
 * Forwards each batch report to the progress window, the errors window or the main window. The
 * only state kept here is the main window's title from before the batch, the last percentage
 * written into it, and the close request. The close request is only recorded: the conversion reads
 * CloseRequested after Convert has returned and closes the program then.
 */
#include "ui/batchwindowobserver.h"

#include "ui/conversion.h"
#include "ui/formerrors.h"
#include "ui/formprogress.h"

#include <QWidget>

namespace crvn {

TBatchWindowObserver::TBatchWindowObserver(TConversionHost& host, TFormProgress& progress, TFormErrors& errors)
    : m_host(host), m_progress(progress), m_errors(errors), m_window(host.HostWindow())
{
    // The title is read once, before any percentage is written into it; ResetTitles puts exactly
    // this text back.
    if (m_window)
        m_title = m_window->windowTitle();
}

void TBatchWindowObserver::SetControlsEnabled(bool enabled)
{
    // Enabled controls mean no conversion is running, so the progress window's converting state is
    // the inverse of the argument.
    m_progress.SetConverting(!enabled);
    m_host.LockWindow(!enabled);
}

void TBatchWindowObserver::ErrorsLogCleared()
{
    m_errors.ResetLog();
}

void TBatchWindowObserver::ErrorRecordAdded(const QStringList& recordLines, int)
{
    // The count argument is ignored; the errors window's count is set only through ShowErrors.
    m_errors.AppendRecord(recordLines);
}

void TBatchWindowObserver::ShowProgressWindow(bool audioOnly)
{
    m_progress.ShowForBatch(audioOnly, m_window);
}

void TBatchWindowObserver::SetAbortCaption(const QString& caption)
{
    m_progress.SetAbortCaption(caption);
}

void TBatchWindowObserver::SetProgress(int percent)
{
    m_progress.SetProgress(percent);
}

void TBatchWindowObserver::SetInputFile(const QString& path)
{
    m_progress.SetInputFile(path);
}

void TBatchWindowObserver::SetOutputFileHtml(const QString& html)
{
    m_progress.SetOutputFileHtml(html);
}

void TBatchWindowObserver::SetStatusHtml(const QString& html, TStatusColor color)
{
    m_progress.SetStatusHtml(html, color);
}

void TBatchWindowObserver::SetEncoderOutput(const QStringList& lines, bool scrollToBottom)
{
    m_progress.SetEncoderOutput(lines, scrollToBottom);
}

void TBatchWindowObserver::ShowProgressView(const TProgressView& view)
{
    m_progress.ShowProgressView(view);
}

void TBatchWindowObserver::ResetTitles()
{
    if (m_window)
        m_window->setWindowTitle(m_title);
    // Back to -1 so that the next batch's first report, even 0%, rewrites the title.
    m_titlePercent = -1;
    m_progress.ResetCaption();
}

void TBatchWindowObserver::CleanupDone()
{
    m_progress.CloseAfterBatch(m_window);
}

void TBatchWindowObserver::ShowErrors(int errorCount, bool show)
{
    m_errors.SetErrorCount(errorCount);
    if (show)
        m_errors.ShowOver(m_window);
}

void TBatchWindowObserver::CloseMainWindow()
{
    m_closeRequested = true;
}

bool TBatchWindowObserver::HideEncoderOutput() const
{
    return m_progress.HideEncoderOutput();
}

// The main window's title carries the batch's percentage, so a minimised window still tells how far it is.
void TBatchWindowObserver::BatchProgress(const TBatchProgress& progress)
{
    m_progress.SetBatchProgress(progress);
    // Only a changed percentage retitles the window: with the title "X" and reports of 41, 41 and
    // 42, the title becomes "41% X" once, then "42% X".
    if (m_window && progress.Percent != m_titlePercent) {
        m_titlePercent = progress.Percent;
        m_window->setWindowTitle(QStringLiteral("%1% ").arg(progress.Percent) + m_title);
    }
}

} // namespace crvn
