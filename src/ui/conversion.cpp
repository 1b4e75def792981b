#include "ui/conversion.h"

#include "filelist/filelist.h"
#include "ui/batchwindowobserver.h"
#include "ui/formerrors.h"
#include "ui/formprogress.h"
#include "ui/uiutil.h"

#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

namespace crvn {

TConversion::TConversion(TConversionHost& host, QObject* parent) : QObject(parent), m_host(host) {}

TConversion::~TConversion()
{
    // Only reached from inside a batch when the owner was freed there; at least FFmpeg must not stay stopped.
    if (m_driver) {
        m_driver->SetPaused(false);
        m_driver->Abort();
    }
}

TFormProgress& TConversion::ProgressWindow()
{
    if (!m_progress) {
        m_progress = new TFormProgress(m_host.HostWindow());
        m_progress->LoadSettings();
        connect(m_progress, &TFormProgress::AbortRequested, this, &TConversion::Abort);
        connect(m_progress, &TFormProgress::PauseRequested, this, &TConversion::SetPaused);
    }
    return *m_progress;
}

TFormErrors& TConversion::ErrorsWindow()
{
    if (!m_errors)
        m_errors = new TFormErrors(m_host.HostWindow());
    return *m_errors;
}

void TConversion::Start()
{
    if (IsRunning())
        return;
    m_startPending = true;
    // From the event loop, so that the action's own handler (a menu, a shortcut) has finished first.
    QTimer::singleShot(0, this, &TConversion::Run);
}

void TConversion::Run()
{
    // Called off (Abort, or a close) before the event loop came round to it.
    if (!m_startPending || m_running)
        return;
    m_startPending = false;
    m_running = true;
    m_closeWhenDone = false;
    emit Started();
    TFormProgress& progress = ProgressWindow();
    TFormErrors& errors = ErrorsWindow();
    bool closeRequested = false;
    {
        TBatchWindowObserver observer(m_host, progress, errors);
        TBatchDriver driver(m_host.FileList(), observer, m_options);
        m_driver = &driver;
        try {
            driver.Convert(m_host.CurrentSettings());
        } catch (const std::exception& e) {
            // The batch's cleanup has run; the window is usable again.
            m_driver = nullptr;
            Ask::Message(m_host.HostWindow(), QMessageBox::Critical, QString::fromLocal8Bit(e.what()));
        }
        m_driver = nullptr;
        m_lastErrorCount = driver.ErrorCount();
        closeRequested = observer.CloseRequested();
    }
    m_running = false;
    emit Finished();
    if (closeRequested || m_closeWhenDone) {
        m_closeWhenDone = false;
        m_host.CloseApplication();
    }
}

void TConversion::Abort()
{
    if (m_driver)
        m_driver->Abort();
    // A start still waiting for the event loop is called off.
    m_startPending = false;
}

void TConversion::AbortAndClose()
{
    if (!IsRunning()) {
        m_host.CloseApplication();
        return;
    }
    m_closeWhenDone = true;
    if (m_startPending) {
        m_startPending = false;
        QTimer::singleShot(0, this, [this] {
            if (m_closeWhenDone && !m_running) {
                m_closeWhenDone = false;
                m_host.CloseApplication();
            }
        });
        return;
    }
    Abort();
}

bool TConversion::SetPaused(bool paused)
{
    if (!m_driver || !m_driver->SetPaused(paused))
        return false;
    if (m_progress)
        m_progress->SetPaused(m_driver->Paused());
    return true;
}

bool TConversion::Paused() const
{
    return m_driver && m_driver->Paused();
}

TBatchProgress TConversion::Progress() const
{
    return m_driver ? m_driver->Progress() : TBatchProgress{};
}

namespace {

int SignalPipe[2] = {-1, -1};

extern "C" void OnTerminationSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(SignalPipe[1], &c, 1);
}

} // namespace

void CloseOnTerminationSignal(QWidget* window)
{
    if (SignalPipe[0] < 0 && ::pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
        char buf[16];
        while (::read(SignalPipe[0], buf, sizeof buf) > 0) {
        }
        // Queued: the close runs from the event loop, not from inside whatever handler noticed the signal.
        QTimer::singleShot(0, window, [window] { window->close(); });
    });
    struct sigaction sa
    {
    };
    sa.sa_handler = OnTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}

} // namespace crvn
