// corvana-cli convert: a batch conversion without windows, or its export as a batch file or shell script.

#include "app/cli.h"

#include "batch/batch.h"
#include "core/appparams.h"
#include "encoder/conrun.h"
#include "filelist/filelist.h"
#include "settings/profiles.h"

#include <QFileInfo>
#include <QHash>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace crvn::cli {

// The count of missing paths it returns is not used here; convert relies on the list's row count
// instead.
int AddCliPaths(TFileList& list, const QStringList& paths, const QString& command); // cli_list.cpp

namespace {

// Counts SIGINTs. It is written by the handler and read by the event pump, hence volatile
// sig_atomic_t, and it is reset to 0 just before the handler is installed.
volatile std::sig_atomic_t g_interrupts = 0;

// First press: the count goes to 1 and the pump requests the stop. Second press: the count goes to
// 2 and the default disposition is restored. A third press then ends the process.
extern "C" void OnInterrupt(int)
{
    // The first Ctrl+C asks for the stop; a later one may end the program the usual way.
    g_interrupts = g_interrupts + 1;
    if (g_interrupts >= 2)
        std::signal(SIGINT, SIG_DFL);
}

// Flushes at once, because progress lines without a newline would otherwise sit in the stdout
// buffer.
void Write(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// One line per file: rewritten in place on a terminal while FFmpeg runs, printed once when the file ends.
class TCliObserver : public TBatchObserver
{
public:
    // m_tty chooses the mode. On a terminal, lines are rewritten with "\r\x1b[K" (carriage return,
    // then erase to end of line). On a pipe or file, only finished lines are written.
    explicit TCliObserver(const TFileList& list) : m_list(list), m_tty(::isatty(STDOUT_FILENO) == 1) {}

    void FileStarted(int row, int fileNo, int filesTotal) override
    {
        // For example "[2/5] clip.mp4". The figures of the previous file are dropped, but m_batch
        // is kept across files.
        m_head = QStringLiteral("[%1/%2] %3").arg(fileNo).arg(filesTotal).arg(m_list.GetNgShortFileName(row));
        m_figures.clear();
        if (m_tty)
            Write(QStringLiteral("\r\x1b[K") + m_head);
        m_shown = m_head;
    }

    void ShowProgressView(const TProgressView& v) override
    {
        // Nothing is drawn off a terminal, or between files, because FileFinished clears m_head.
        if (!m_tty || m_head.isEmpty())
            return;
        QString figures;
        // A negative Percent means unknown, so it is left out.
        if (v.Percent >= 0)
            figures += QStringLiteral("  %1%").arg(v.Percent);
        if (!v.Figures.Speed.isEmpty())
            figures += QStringLiteral("  speed ") + v.Figures.Speed;
        if (!v.Figures.Fps.isEmpty())
            figures += QStringLiteral("  ") + v.Figures.Fps + QStringLiteral(" fps");
        m_figures = figures;
        Redraw();
    }

    // The whole batch: its percentage and the time left.
    void BatchProgress(const TBatchProgress& p) override
    {
        // The batch text is stored even off a terminal, but it is drawn only on one.
        m_batch = QStringLiteral("  | batch %1%").arg(p.Percent);
        if (p.RemainingMs >= 0)
            m_batch += QStringLiteral(", %1 left").arg(RemainingTimeText(p.RemainingMs));
        if (m_tty && !m_head.isEmpty())
            Redraw();
    }

    void FileFinished(int row, const QString& status, TFileOutcome outcome) override
    {
        // The outcome is recorded per row for AllSucceeded, and the line is then ended with a
        // newline so it stays on screen.
        m_outcomes.insert(row, outcome);
        Write((m_tty ? QStringLiteral("\r\x1b[K") : QString()) + m_head + QStringLiteral(": ") + status +
              QLatin1Char('\n'));
        // Clearing the head stops later progress calls from redrawing until the next FileStarted.
        m_head.clear();
    }

    void ErrorRecordAdded(const QStringList& lines, int) override
    {
        // Erases the half-drawn progress line so the error lines written to stderr do not run into
        // it.
        if (m_tty && !m_head.isEmpty())
            Write(QStringLiteral("\r\x1b[K"));
        for (const QString& l : lines)
            Err(l);
    }

    /// Every checked row ended in one of the successful words.
    bool AllSucceeded() const
    {
        // Unchecked rows are skipped. A checked row that has no recorded outcome counts as a
        // failure.
        for (int r = 0; r < m_list.rowCount(); ++r) {
            if (!m_list.IsChecked(r))
                continue;
            const auto it = m_outcomes.find(r);
            if (it == m_outcomes.end() || *it == TFileOutcome::Failed || *it == TFileOutcome::Aborted)
                return false;
        }
        // An empty list never counts as success.
        return m_list.rowCount() > 0;
    }

private:
    void Redraw()
    {
        const QString line = m_head + m_figures + m_batch;
        // m_shown holds what the terminal currently shows, so an unchanged line is not rewritten.
        if (line != m_shown)
            Write(QStringLiteral("\r\x1b[K") + line);
        m_shown = line;
    }

    const TFileList& m_list;
    const bool m_tty;
    QString m_head;
    QString m_figures;
    QString m_batch;
    QString m_shown;
    QHash<int, TFileOutcome> m_outcomes;
};

// Pads each status to the longest one plus two spaces. With "Done" and "Failed" the width is 6, so
// "Done" is padded to 8 characters before the file name.
void PrintTable(const TFileList& list)
{
    int width = 0;
    for (int r = 0; r < list.rowCount(); ++r)
        width = std::max(width, int(list.Status(r).size()));
    Out(QString());
    for (int r = 0; r < list.rowCount(); ++r)
        Out(list.Status(r).leftJustified(width + 2) + list.GetNgFullFileName(r));
}

} // namespace

int RunConvert(const QStringList& args, const GlobalOptions&)
{
    EncoderSettings es;
    SetDefaultParams(es);
    SetDefaultJobOptions(es);
    // Outputs go next to their inputs unless --output-dir turns this off.
    es.rbOutDirIsInDir = true;
    QString profile;
    QString exportFile;
    int jobs = 1;
    QStringList paths;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Consumes the next argument by advancing i. At the end of the list it returns an empty
        // string, which each option then rejects or handles.
        const auto value = [&]() -> QString { return i + 1 < args.size() ? args[++i] : QString(); };
        if (a == QLatin1String("--profile")) {
            profile = value();
        } else if (a == QLatin1String("--output-dir")) {
            const QString dir = value();
            es.rbOutDirIsInDir = false;
            es.edOutDir = dir.isEmpty() ? QString() : QFileInfo(dir).absoluteFilePath();
        } else if (a == QLatin1String("--if-exists")) {
            const QString v = value();
            const QStringList policies{QStringLiteral("rename"), QStringLiteral("overwrite"), QStringLiteral("skip")};
            if (!policies.contains(v)) {
                Err(QStringLiteral("corvana-cli convert: --if-exists takes rename, overwrite or skip"));
                return 2;
            }
            // The index in policies is the stored value: rename is 0, overwrite is 1 and skip is
            // 2.
            es.cbOutputExists = int(policies.indexOf(v));
        } else if (a == QLatin1String("--jobs")) {
            bool ok = false;
            jobs = value().toInt(&ok);
            if (!ok || jobs < 1 || jobs > 64) {
                Err(QStringLiteral("corvana-cli convert: --jobs takes a number from 1 to 64"));
                return 2;
            }
        } else if (a == QLatin1String("--keep-dates")) {
            es.chKeepDates = true;
        } else if (a == QLatin1String("--export")) {
            exportFile = value();
            if (exportFile.isEmpty()) {
                Err(QStringLiteral("corvana-cli convert: --export needs a file name"));
                return 2;
            }
        } else if (a == QLatin1String("--")) {
            // Everything after "--" is a path, even one that starts with "--".
            paths << args.mid(i + 1);
            break;
        } else if (a.startsWith(QLatin1String("--")) && !QFileInfo::exists(a)) {
            Err(QStringLiteral("corvana-cli convert: unknown option \"%1\"").arg(a));
            return 2;
        } else {
            paths << a;
        }
    }
    if (paths.isEmpty()) {
        Err(QStringLiteral("corvana-cli convert: name at least one file, folder or .lst file"));
        return 2;
    }

    // Encoder settings: the profile, else the last session's, else the defaults. Nothing is written back.
    InitResolutionList();
    InitFourccList();
    if (!profile.isEmpty()) {
        if (!LoadProfile(profile, es)) {
            Err(QStringLiteral("corvana-cli convert: no such profile \"%1\"").arg(profile));
            return 2;
        }
    } else {
        // A failing last-session load is reported and then ignored, and so is its return value, so
        // the defaults stay in place.
        try {
            LoadProfile(AppParams.LastProfileFile, es);
        } catch (const std::exception& e) {
            Err(QStringLiteral("corvana-cli convert: last-session settings not used: %1")
                    .arg(QString::fromLocal8Bit(e.what())));
        }
    }

    // Each file is analysed by the batch itself, right before it is converted.
    AppParams.FileAnalysis = faNone;
    TFileList list;
    AddCliPaths(list, paths, QStringLiteral("convert"));
    if (list.rowCount() == 0) {
        Err(QStringLiteral("corvana-cli convert: no file to convert"));
        return 1;
    }

    TCliObserver observer(list);
    TBatchDriver driver(list, observer, TBatchOptions{0, {}, jobs});
    // The count starts from zero for this run. The old disposition is saved in old so TRestore can
    // put it back.
    g_interrupts = 0;
    struct sigaction sa
    {
    };
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    struct sigaction old
    {
    };
    ::sigaction(SIGINT, &sa, &old);
    bool stopping = false;
    // The handler only counts. Err and driver.Abort run here instead, once, because stopping
    // guards against repeats.
    SetEventPump([&] {
        if (g_interrupts > 0 && !stopping) {
            stopping = true;
            Err(QStringLiteral("corvana-cli convert: stopping..."));
            driver.Abort();
        }
    });
    // Restores the pump and the old SIGINT action on every exit path, including the export return
    // and exceptions.
    struct TRestore
    {
        struct sigaction old;
        ~TRestore()
        {
            SetEventPump({});
            ::sigaction(SIGINT, &old, nullptr);
        }
    } restore{old};

    // Export returns before Convert, so no file is converted. A failed write exits with 1 without
    // a message here.
    if (!exportFile.isEmpty()) {
        const TBatchResult r = driver.ExportScript(es, QFileInfo(exportFile).absoluteFilePath());
        if (!r.ScriptWritten)
            return 1;
        Out(QStringLiteral("Wrote %1").arg(QFileInfo(exportFile).absoluteFilePath()));
        return 0;
    }
    // Exit status 0 needs every checked row to have succeeded, as decided by AllSucceeded.
    driver.Convert(es);
    PrintTable(list);
    return observer.AllSucceeded() ? 0 : 1;
}

} // namespace crvn::cli
