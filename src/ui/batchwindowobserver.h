#pragma once
/// What a batch reports, turned into the windows: the main window's lock and title, the progress window
/// and the errors window. The status cells follow the file list model by themselves.

#include "batch/batch.h"

#include <QPointer>
#include <QString>

class QWidget;

namespace crvn {

class TConversionHost;
class TFormErrors;
class TFormProgress;

class TBatchWindowObserver : public TBatchObserver
{
public:
    TBatchWindowObserver(TConversionHost& host, TFormProgress& progress, TFormErrors& errors);

    void SetControlsEnabled(bool enabled) override;
    void ErrorsLogCleared() override;
    void ErrorRecordAdded(const QStringList& recordLines, int errorCount) override;
    void ShowProgressWindow(bool audioOnly) override;
    void SetAbortCaption(const QString& caption) override;
    void SetProgress(int percent) override;
    void SetInputFile(const QString& path) override;
    void SetOutputFileHtml(const QString& html) override;
    void SetStatusHtml(const QString& html, TStatusColor color) override;
    void SetEncoderOutput(const QStringList& lines, bool scrollToBottom) override;
    void ShowProgressView(const TProgressView& view) override;
    void ResetTitles() override;
    void CleanupDone() override;
    void ShowErrors(int errorCount, bool show) override;
    void CloseMainWindow() override;
    bool HideEncoderOutput() const override;
    void BatchProgress(const TBatchProgress& progress) override;

    /// The after-conversion action asked to close the program; done once the batch has returned.
    bool CloseRequested() const { return m_closeRequested; }

private:
    TConversionHost& m_host;
    TFormProgress& m_progress;
    TFormErrors& m_errors;
    QPointer<QWidget> m_window;
    QString m_title; ///< the main window's title before the batch
    int m_titlePercent = -1;
    bool m_closeRequested = false;
};

} // namespace crvn
