/*
 * A read-only monospace text window, and a runner of FFmpeg's long help that answers without
 * blocking and caches each path's output. Request answers from the cache at once; otherwise it
 * starts one process, and its finish, a failure to start or the timeout all end in one completion
 * lambda that clears m_process, caches a successful output and emits Ready.
 */
#include "ui/formtextview.h"

#include "ui/uiutil.h"

#include <QPlainTextEdit>
#include <QProcess>
#include <QTimer>
#include <QVBoxLayout>

namespace crvn {

TFormTextView::TFormTextView(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmTextView"));
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("meText"));
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setFont(MonospaceFont());
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    l->addWidget(m_text);
    resize(760, 560);
}

void TFormTextView::ShowText(const QString& title, const QString& text)
{
    setWindowTitle(title);
    m_text->setPlainText(text);
    show();
    raise();
    activateWindow();
}

QString TFormTextView::Text() const
{
    return m_text->toPlainText();
}

TFFmpegHelp::TFFmpegHelp(QObject* parent) : QObject(parent) {}

TFFmpegHelp::~TFFmpegHelp()
{
    // Disconnecting first keeps the kill's finished signal from running the completion lambda and
    // emitting Ready while this object is being destroyed.
    if (m_process) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(1000);
    }
}

void TFFmpegHelp::Request(const QString& ffmpegPath)
{
    if (const auto it = m_cache.constFind(ffmpegPath); it != m_cache.constEnd()) {
        emit Ready(*it);
        return;
    }
    if (m_process)
        return; // the running request answers
    m_path = ffmpegPath;
    m_timedOut = false;
    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setStandardInputFile(QProcess::nullDevice());
    // Both signals and the timer can lead here; comparing m_process with the captured process lets
    // only the first call for this process answer.
    const auto done = [this, p = m_process] {
        if (m_process != p)
            return; // answered already
        m_process = nullptr;
        QString text = QString::fromUtf8(p->readAll());
        // Only a whole answer is kept: a crash, an error exit or a hang is asked again next time.
        if (!m_timedOut && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0 && !text.isEmpty())
            m_cache.insert(m_path, text);
        else if (m_timedOut)
            text = QStringLiteral("%1 -h long: no answer after %2 s").arg(m_path).arg(m_timeoutMs / 1000.0);
        else if (text.isEmpty())
            text = p->errorString();
        p->deleteLater();
        emit Ready(text);
    };
    connect(m_process, &QProcess::finished, this, done);
    // Only a failure to start comes through here, because a crash or a kill is followed by
    // finished.
    connect(m_process, &QProcess::errorOccurred, this, [this, done](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            done();
    });
    // The process is the timer's context, so deleting it cancels the timer; with the default 30000
    // ms the answer reads "… no answer after 30 s".
    QTimer::singleShot(m_timeoutMs, m_process, [this, p = m_process] {
        if (m_process == p && p->state() != QProcess::NotRunning) {
            m_timedOut = true;
            p->kill(); // finished follows
        }
    });
    m_process->start(ffmpegPath, {QStringLiteral("-hide_banner"), QStringLiteral("-h"), QStringLiteral("long")});
}

} // namespace crvn
