#pragma once
/// The errors window: the errors log of the last batch, editable, to clear or save.

#include <QStringList>
#include <QWidget>

class QAction;
class QPlainTextEdit;
class QPushButton;

namespace crvn {

class TFormErrors : public QWidget
{
    Q_OBJECT
public:
    explicit TFormErrors(QWidget* parent = nullptr);
    /// Copies the current texts of the string tables into the window.
    void SetLang();

    /// A new batch: the text is emptied and the caption returns to Errors.Caption.
    void ResetLog();
    /// Appends one error record's lines, whether the window is shown or not.
    void AppendRecord(const QStringList& lines);
    /// After a batch with errors: the caption Main.Errors + " (N)".
    void SetErrorCount(int count);
    /// Shows the window, centred on `over` the first time.
    void ShowOver(QWidget* over);
    QString Text() const;

    void ClearLog();
    /// Asks for a file name and writes the text (the user's edits included) with CR LF line ends.
    void SaveLog();

private:
    QPlainTextEdit* m_me = nullptr;
    QAction* m_actClearLog = nullptr;
    QAction* m_actSaveLog = nullptr;
    QAction* m_actClose = nullptr;
    QAction* m_actEsc = nullptr;
    QPushButton* m_btnClearLog = nullptr;
    QPushButton* m_btnSaveLog = nullptr;
    QPushButton* m_btnClose = nullptr;
    int m_errorCount = 0;
    bool m_placed = false;
};

} // namespace crvn
