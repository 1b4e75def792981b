/*
 * Carries out the helpers all windows share: a monospace font picked from a fixed list,
 * stay-on-top switching, the throttled event pump, and the Ask functions that every question to
 * the user goes through. Each Ask function first calls TakeAnswer, which takes the front of a
 * queue filled by QueueAnswer and logs the question as "kind: text". Only when that queue is empty
 * does it show a real dialog. The queue and the log are file-level state that all Ask calls share,
 * and ClearAnswers empties both together.
 */
#include "ui/uiutil.h"

#include "core/eventpump.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontDatabase>
#include <QWidget>

#include <deque>

namespace crvn {

namespace {

// Answers are taken first in, first out; Asked grows only while answers are being taken.
std::deque<QVariant> Answers;
QStringList Asked;

bool TakeAnswer(const QString& kind, const QString& text, QVariant* answer)
{
    if (Answers.empty())
        return false;
    Asked << kind + ": " + text;
    *answer = Answers.front();
    Answers.pop_front();
    return true;
}

QString TakeFileAnswer(const QVariant& answer, QString* selectedFilter)
{
    // A list answer gives the name at index 0 and, where the caller passed selectedFilter and the
    // list has a second entry, the filter at index 1; value(0) yields an empty name, meaning
    // cancelled, for an empty list.
    if (answer.typeId() == QMetaType::QVariantList) {
        const QVariantList l = answer.toList();
        if (selectedFilter && l.size() > 1)
            *selectedFilter = l.at(1).toString();
        return l.value(0).toString();
    }
    return answer.toString();
}

} // namespace

QFont MonospaceFont(int pointSize)
{
    const QStringList families = QFontDatabase::families();
    for (const char* name : {"Fira Mono", "Consolas", "Courier New"}) {
        // The first family in the list's order that is installed wins, matched without regard to
        // case.
        if (families.contains(QString::fromLatin1(name), Qt::CaseInsensitive))
            return QFont(QString::fromLatin1(name), pointSize);
    }
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSize(pointSize);
    return f;
}

void SetStayOnTop(QWidget* window, bool onTop)
{
    // If the flag already matches, nothing is done, which avoids hiding and showing the window
    // again for nothing.
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible)
        window->show(); // changing flags hides a window
}

void InstallWindowEventPump()
{
    // The timer is static, so each call of the pump lambda sees the same time of the last event
    // pass.
    static QElapsedTimer sinceEvents;
    sinceEvents.start();
    SetEventPump([] {
        // Calls closer than 40 ms to the last pass do nothing: calls at 10 ms and 30 ms return at
        // once, and the one at 45 ms processes events and restarts the timer.
        if (sinceEvents.elapsed() < 40)
            return;
        QCoreApplication::processEvents();
        sinceEvents.restart();
    });
    SetEventWait(true);
}

void RemoveWindowEventPump()
{
    SetEventPump({});
    SetEventWait(false);
}

namespace Ask {

QMessageBox::StandardButton Message(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    QVariant answer;
    if (TakeAnswer(QStringLiteral("Message"), text, &answer))
        return QMessageBox::StandardButton(answer.toInt());
    QMessageBox box(icon, QStringLiteral("Corvana"), text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(box.exec());
}

QString OpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                     QString* selectedFilter)
{
    QVariant answer;
    if (TakeAnswer(QStringLiteral("Open"), caption, &answer))
        return TakeFileAnswer(answer, selectedFilter);
    return QFileDialog::getOpenFileName(parent, caption, dir, filter, selectedFilter);
}

QStringList OpenFileNames(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    QVariant answer;
    if (TakeAnswer(QStringLiteral("Open"), caption, &answer))
        return answer.toStringList();
    return QFileDialog::getOpenFileNames(parent, caption, dir, filter);
}

QString SaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                     QString* selectedFilter)
{
    QVariant answer;
    if (TakeAnswer(QStringLiteral("Save"), caption, &answer))
        return TakeFileAnswer(answer, selectedFilter);
    return QFileDialog::getSaveFileName(parent, caption, dir, filter, selectedFilter);
}

QString ExistingDirectory(QWidget* parent, const QString& caption, const QString& dir)
{
    QVariant answer;
    if (TakeAnswer(QStringLiteral("Dir"), caption, &answer))
        return answer.toString();
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

void QueueAnswer(const QVariant& answer)
{
    Answers.push_back(answer);
}

void ClearAnswers()
{
    Answers.clear();
    Asked.clear();
}

QStringList AskedLog()
{
    return Asked;
}

} // namespace Ask

void TMessageBoxNotifier::Notify(MessageKind kind, const QString& text)
{
    const QMessageBox::Icon icon = kind == MessageKind::Error     ? QMessageBox::Critical
                                   : kind == MessageKind::Warning ? QMessageBox::Warning
                                                                  : QMessageBox::Information;
    // Any kind other than Error or Warning is shown with the Information icon, over whatever
    // window is active.
    Ask::Message(QApplication::activeWindow(), icon, text);
}

} // namespace crvn
