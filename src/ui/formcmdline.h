#pragma once
/// The command-line preview window and the "Save BAT file..." command.

#include "encoder/encodersettings.h"
#include "media/videofileinfo.h"
#include "ui/backgroundjob.h"

#include <QWidget>

class QAction;
class QPlainTextEdit;

namespace crvn {

class TFormCmdLine : public QWidget
{
    Q_OBJECT
public:
    explicit TFormCmdLine(QWidget* parent = nullptr);
    /// Copies the current texts of the string tables into the window.
    void SetLang();
    /// Shows the window with the command lines for a file with these settings. The file is analysed off the
    /// window thread and the text follows when that ends; the newest call wins. An empty name shows the
    /// settings alone, with the placeholders, at once.
    void ShowCommandLine(const EncoderSettings& es, const QString& fileName);
    /// The text shown.
    QString Text() const;
    /// A refresh is running or waiting.
    bool Busy() const { return m_refresh.Busy(); }

signals:
    /// The text has been replaced.
    void textShown();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SetText(const QString& text);

    QPlainTextEdit* m_me = nullptr;
    QAction* m_actEsc = nullptr;
    bool m_centred = false;
    TLatestJob<TVideoFileInfo> m_refresh{this};
};

class TFileList;

/// The "Save BAT file..." command: asks for a name, starting in `initialDir`, and writes the commands of the
/// checked files as a Windows batch file (".bat") or a shell script (".sh"), as the chosen name or filter
/// says. Every file is analysed first; the parent window is disabled meanwhile. Returns the file written, or
/// an empty text when cancelled or nothing was written (the reason has been shown).
QString SaveBatFile(QWidget* parent, TFileList& list, const EncoderSettings& es, const QString& initialDir = {});

} // namespace crvn
