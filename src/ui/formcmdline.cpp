#include "ui/formcmdline.h"

#include "batch/batch.h"
#include "core/appparams.h"
#include "core/notifier.h"
#include "encoder/builder.h"
#include "encoder/ffanalysis.h"
#include "lang/appstrings.h"
#include "lang/langswitch.h"
#include "ui/formparts.h"
#include "ui/uiutil.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPointer>
#include <QThread>
#include <QVBoxLayout>

namespace crvn {

namespace {

constexpr QSize kMinimumSize(500, 150);
constexpr QSize kDefaultSize(760, 220);

} // namespace

TFormCmdLine::TFormCmdLine(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormCmdLine"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_me = new QPlainTextEdit(this);
    m_me->setObjectName(QStringLiteral("me"));
    m_me->setReadOnly(true);
    m_me->setFrameShape(QFrame::NoFrame);
    m_me->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_me->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_me->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_me->setFont(MonospaceFont());
    QPalette pal = m_me->palette();
    pal.setColor(QPalette::Base, QColor(254, 247, 224));
    pal.setColor(QPalette::Text, Qt::black);
    m_me->setPalette(pal);
    layout->addWidget(m_me);
    m_actEsc = AddCloseAction(this, QStringLiteral("actEsc"), QKeySequence(Qt::Key_Escape));
    setMinimumSize(kMinimumSize);
    resize(kDefaultSize);
    // The caption is applied at once too, so a window created after a language was loaded is not English.
    SetLang();
    SubscribeLangChange(TLangWindow::CmdLine, this, [this] { SetLang(); });
}

void TFormCmdLine::SetLang()
{
    setWindowTitle(AppStrings.Main.CommandLineInfo);
}

QString TFormCmdLine::Text() const
{
    return m_me->toPlainText();
}

void TFormCmdLine::SetText(const QString& text)
{
    // The preview separates the two passes with CR LF twice; the pane shows them as an empty line.
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_me->setPlainText(shown);
    emit textShown();
}

void TFormCmdLine::ShowCommandLine(const EncoderSettings& es, const QString& fileName)
{
    show();
    if (fileName.isEmpty()) {
        m_refresh.Cancel();
        SetText(PreviewText(es, TVideoFileInfo{}));
        return;
    }
    // Without FFmpeg at hand, locating it searches the folders around the program: that runs with the analysis.
    m_refresh.Request(
        [fileName, params = AppParams]() mutable { return GetVideoFileInfo(fileName, LocateFFmpeg(params)); },
        [this, es, fileName](const TJobResult<TVideoFileInfo>& r) {
            if (r.Failed()) {
                Ask::Message(this, QMessageBox::Warning, r.Error);
                SetText(PreviewText(es, TVideoFileInfo{}));
                return;
            }
            SetText(PreviewText(es, r.Value, fileName));
        });
}

void TFormCmdLine::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_centred) {
        m_centred = true;
        CenterOnOwner(this);
    }
}

namespace {

/// While the export runs on a worker, what the core tells the user is shown on the window thread, which
/// waits for it; calls made on the window thread itself go straight through.
class TWindowThreadNotifier : public Notifier
{
public:
    explicit TWindowThreadNotifier(Notifier& target) : m_target(target) {}
    void Notify(MessageKind kind, const QString& text) override
    {
        if (QThread::currentThread() == qApp->thread())
            m_target.Notify(kind, text);
        else
            QMetaObject::invokeMethod(
                qApp, [this, kind, &text] { m_target.Notify(kind, text); }, Qt::BlockingQueuedConnection);
    }

private:
    Notifier& m_target;
};

bool g_exporting = false;

} // namespace

QString SaveBatFile(QWidget* parent, TFileList& list, const EncoderSettings& es, const QString& initialDir)
{
    if (g_exporting)
        return {};
    const TMainModuleStrings& s = AppStrings.Main;
    const QString batFilter = DialogFilter(s.dlgSaveBAT_Filter, QStringLiteral("*.bat"));
    const QString shFilter = DialogFilter(QStringLiteral("Shell scripts"), QStringLiteral("*.sh"));
    QString chosenFilter = batFilter;
    QString fileName =
        Ask::SaveFileName(parent, s.actSaveBAT, initialDir, batFilter + QStringLiteral(";;") + shFilter, &chosenFilter);
    if (fileName.isEmpty())
        return {};
    // A name with its own ".bat" or ".sh" decides; any other name takes the chosen filter's extension.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix != QLatin1String("bat") && suffix != QLatin1String("sh"))
        fileName += chosenFilter == shFilter ? QStringLiteral(".sh") : QStringLiteral(".bat");

    // The export analyses every file with FFmpeg, so it runs on a worker while the window thread waits in an
    // event loop of its own. The window it was started from is locked meanwhile, so the list stays as it is.
    g_exporting = true;
    QPointer<QWidget> window = parent ? parent->window() : nullptr;
    if (window)
        window->setEnabled(false);
    Notifier& previous = CurrentNotifier();
    TWindowThreadNotifier notifier(previous);
    SetNotifier(&notifier);

    TJobResult<bool> result;
    bool ended = false;
    QEventLoop loop;
    QObject context;
    RunInBackground<bool>(
        &context,
        [&list, es, fileName] {
            TBatchObserver observer;
            TBatchDriver driver(list, observer);
            return driver.ExportScript(es, fileName).ScriptWritten;
        },
        [&](const TJobResult<bool>& r) {
            result = r;
            ended = true;
            loop.quit();
        });
    loop.exec();
    // The program quitting ends every event loop, this one too, while the worker still reads the caller's
    // list; it must end before we return. Events keep running, as the worker's messages wait for them.
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    SetNotifier(&previous);
    if (window)
        window->setEnabled(true);
    g_exporting = false;
    if (result.Failed()) {
        Ask::Message(parent, QMessageBox::Critical, result.Error);
        return {};
    }
    return result.Value ? fileName : QString();
}

} // namespace crvn
