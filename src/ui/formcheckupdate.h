#pragma once
/// The update-check window: our version, the published one, and a coloured status pane.

#include <QWidget>

class QAction;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace crvn {

class TUpdateCheck;

class TFormCheckUpdate : public QWidget
{
    Q_OBJECT
public:
    explicit TFormCheckUpdate(QWidget* parent = nullptr);
    /// Copies the current texts of the string tables into the window.
    void SetLang();
    /// actCheckUpdate: clears the status, shows the window and starts a check about a second later.
    void OpenAndCheck();
    /// Where the version file is fetched from (the maker's site unless a test says otherwise).
    void SetVersionFileUrl(const QString& url);
    /// The check's state machine, as the window shows it.
    TUpdateCheck& Check() const { return *m_check; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowState();
    void UpdateSize();

    TUpdateCheck* m_check = nullptr;
    QLabel* m_lblUserVersionDesc = nullptr;
    QLabel* m_lblUserVersion = nullptr;
    QLabel* m_lblLatestVersionDesc = nullptr;
    QLabel* m_lblLatestVersion = nullptr;
    QPlainTextEdit* m_me = nullptr;
    QPushButton* m_btnCheckNow = nullptr;
    QPushButton* m_btnGoToDownloadPage = nullptr;
    QPushButton* m_btnClose = nullptr;
    QAction* m_actCheckNow = nullptr;
    QAction* m_actGoToDownloadPage = nullptr;
    QAction* m_actClose = nullptr;
    QAction* m_actEsc = nullptr;
    QTimer* m_tmCheckUpdate = nullptr;
    bool m_centred = false;
};

} // namespace crvn
