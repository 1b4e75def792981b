#pragma once
/// The tools information window: where FFmpeg and the MediaInfo library are, their sizes, checksums, binary
/// types and versions.

#include "ui/backgroundjob.h"

#include <QWidget>

class QAction;
class QPlainTextEdit;
class QPushButton;

namespace crvn {

class TFormToolsInfo : public QWidget
{
    Q_OBJECT
public:
    explicit TFormToolsInfo(QWidget* parent = nullptr);
    /// Copies the current texts of the string tables into the window.
    void SetLang();
    /// actToolsInfo: empties the pane, shows the window and fills the pane with the tools report, built off
    /// the window thread (the tools are located again and AppParams takes their paths). When a tool cannot be
    /// read the window closes and the error is shown.
    void ShowToolsReport();
    /// The text of the pane.
    QString Text() const;
    bool Busy() const { return m_job.Busy(); }

signals:
    /// The report has been put into the pane, or the window closed on an error (`ok` false).
    void reportShown(bool ok);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct TReport
    {
        QString Text;
        QString FFmpeg;
        QString MediaInfoDll;
    };

    QPlainTextEdit* m_me = nullptr;
    QPushButton* m_btnClose = nullptr;
    QAction* m_actClose = nullptr;
    QAction* m_actEsc = nullptr;
    QAction* m_actSelectAll = nullptr;
    bool m_centred = false;
    TLatestJob<TReport> m_job{this};
};

} // namespace crvn
