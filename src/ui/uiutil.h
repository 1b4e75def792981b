#pragma once
/// Small pieces every window shares: the monospace font, stay-on-top, how long work on the window thread lets
/// events through, and the one seam through which windows ask the user (message boxes, file and folder
/// dialogs), so tests can answer without a modal loop.

#include "core/notifier.h"

#include <QFont>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;

namespace crvn {

/// While long work runs on the window thread (adding folders, a batch), events run at most every 40 ms, so
/// the window stays responsive without repainting hundreds of times a second; waits for FFmpeg or an
/// analysis sleep with events running as they come. Installed for the window program's whole life.
void InstallWindowEventPump();
void RemoveWindowEventPump();

/// "Fira Mono", "Consolas", "Courier New" when installed, else the system's fixed font.
QFont MonospaceFont(int pointSize = 9);

/// Sets or clears the stay-on-top flag, keeping the window's visibility.
void SetStayOnTop(QWidget* window, bool onTop);

/// How a window asks the user. Every call goes through here; a test queues answers instead of dialogs.
namespace Ask {

/// A message box titled "Corvana". Returns the button pressed.
QMessageBox::StandardButton Message(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
/// Empty when cancelled. `selectedFilter` receives the chosen filter where given.
QString OpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                     QString* selectedFilter = nullptr);
QStringList OpenFileNames(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);
QString SaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                     QString* selectedFilter = nullptr);
QString ExistingDirectory(QWidget* parent, const QString& caption, const QString& dir);

/// Test seam. While answers are queued, each call above takes the next one instead of showing a dialog:
/// a StandardButton (int) for Message, a QString for a file name or folder ("" = cancelled), a QStringList
/// for OpenFileNames; a QVariantList {name, filter} also sets the selected filter.
void QueueAnswer(const QVariant& answer);
void ClearAnswers();
/// Every question asked while answers were queued, as "kind: text" (kind Message/Open/Save/Dir).
QStringList AskedLog();

} // namespace Ask

/// The window layer's notifier: a message box titled "Corvana" over the active window.
class TMessageBoxNotifier : public Notifier
{
public:
    void Notify(MessageKind kind, const QString& text) override;
};

} // namespace crvn
