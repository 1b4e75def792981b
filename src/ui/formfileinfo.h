#pragma once
/// The file information window: the analysis of one file, a chosen video and audio stream, FFmpeg's stream
/// lines, and the text report (copied or saved).

#include "media/videofileinfo.h"
#include "ui/backgroundjob.h"

#include <QWidget>
#include <vector>

class QAction;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableWidget;

namespace crvn {

class THeaderPanel;

class TFormFileInfo : public QWidget
{
    Q_OBJECT
public:
    explicit TFormFileInfo(QWidget* parent = nullptr);
    /// Copies the current texts of the string tables into the window.
    void SetLang();
    /// Analyses the file off the window thread and shows it with the first video and audio stream; the newest
    /// call wins. An empty name clears the window. Does not show or hide the window.
    void ShowFile(const QString& fileName);

    /// Shows an analysis; the stream numbers are 1-based choices for the two selectors.
    void UpdateList(const TVideoFileInfo& vfi, int audioStreamNo, int videoStreamNo);
    /// Empties the name and folder, every value label and the stream grid.
    void ClearAll();
    /// The full path of the file shown (empty when none).
    QString FileName() const { return m_fileName; }
    /// A refresh is running or waiting.
    bool Busy() const { return m_refresh.Busy(); }

    /// actCopyToClipboard / actSave: analyse the file afresh and put the report on the clipboard or into a
    /// file; both return at once.
    void CopyToClipboard();
    void SaveReport();

signals:
    /// An analysis has been shown (or the window was cleared after a failed one).
    void fileShown();
    /// A copy or save has ended; `ok` is false when the report could not be made or written.
    void reportDone(bool ok);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct TPair
    {
        QLabel* desc;
        QLabel* value;
    };

    void BuildUi();
    void UpdateSizeLimits();
    void StreamChanged();
    void Analyse(const QString& fileName, int audioStreamNo, int videoStreamNo);
    void RunReport(const QString& target);
    TPair& Pair(const char* name);

    QString m_fileName;
    bool m_updating = false;
    bool m_centred = false;
    QSize m_designed;
    TLatestJob<TVideoFileInfo> m_refresh{this};

    QLabel* m_lblFileNameDesc = nullptr;
    QLabel* m_lblFileName = nullptr;
    QLabel* m_lblDirectoryDesc = nullptr;
    QLabel* m_lblDirectory = nullptr;
    THeaderPanel* m_pnGeneralInfo = nullptr;
    THeaderPanel* m_pnVideoStream = nullptr;
    THeaderPanel* m_pnAudioStream = nullptr;
    QHBoxLayout* m_panels = nullptr;
    QComboBox* m_cbVideoStreamNo = nullptr;
    QComboBox* m_cbAudioStreamNo = nullptr;
    std::vector<TPair> m_general;
    std::vector<TPair> m_video;
    std::vector<TPair> m_audio;
    QLabel* m_lblDataStreams = nullptr;
    QTableWidget* m_ng = nullptr;
    QAction* m_actClose = nullptr;
    QAction* m_actSave = nullptr;
    QAction* m_actCopyToClipboard = nullptr;
    QAction* m_actEsc = nullptr;
    QPushButton* m_btnClose = nullptr;
    QPushButton* m_btnSave = nullptr;
    QPushButton* m_btnCopy = nullptr;
};

} // namespace crvn
