// The batch with several files at once: the main thread names, analyses and finishes the files in list order;
// each FFmpeg runs on a runner and thread of its own.

#include "batch/batch.h"

#include "batch/batchfiles.h"
#include "batch/prefetch.h"
#include "core/appparams.h"
#include "core/eventpump.h"
#include "core/notifier.h"
#include "encoder/builder.h"
#include "encoder/conrun.h"
#include "encoder/ffanalysis.h"
#include "encoder/ffmpegiface.h"
#include "filelist/filelist.h"
#include "lang/appstrings.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <deque>
#include <exception>
#include <memory>
#include <thread>

namespace crvn {

namespace {

struct TJob
{
    int Row = -1;
    int Index = 0; ///< 0-based among the checked files
    QString In;
    QString Out;
    QString Status;
    TFileOutcome Outcome = TFileOutcome::Done;
    bool Skipped = false;
    bool TwoPass = false;
    QList<QStringList> Passes;
    QString WorkDir; ///< the file's own statistics folder for two passes
    TFileTimes Times;

    TConsoleRunner Runner;
    std::thread Thread;
    std::atomic<bool> Stop{false};
    std::atomic<bool> Finished{false};
    // Written by the worker before Finished, read after the join.
    bool Stopped = false;
    std::uint32_t ExitCode = 0;
    QStringList Output;
    std::exception_ptr Error;

    void Work(const QString& ffmpeg)
    {
        try {
            for (const QStringList& args : Passes) {
                if (Stop)
                    break;
                Output.clear();
                ExitCode = Runner.Run(ffmpeg, args, Output, {}, WorkDir);
                if (ExitCode != 0)
                    break;
            }
        } catch (...) {
            Error = std::current_exception();
        }
        Stopped = Stop;
        Finished = true;
    }

    /// Ends the FFmpeg and waits for the thread; for early exits and errors.
    void Halt()
    {
        Stop = true;
        while (Thread.joinable() && !Finished) {
            Runner.TerminateChild();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (Thread.joinable())
            Thread.join();
    }
};

using TJobs = std::deque<std::unique_ptr<TJob>>;

// No thread outlives the batch, whichever way it ends.
struct TJobsGuard
{
    TJobs& Jobs;
    ~TJobsGuard()
    {
        for (auto& j : Jobs)
            j->Halt();
    }
};

} // namespace

bool TBatchDriver::RunJobs(const EncoderSettings& es, const QString& ffmpeg,
                           const std::function<bool(const QString&)>& isSource, TBatchResult& result)
{
    const TMainModuleStrings& tx = AppStrings.Main;
    const auto stopRequested = [&] { return m_flags.AbortRequested || m_flags.TerminateRequested; };
    TJobs pending; // started or skipped and not yet finished, in list order
    TJobsGuard guard{pending};
    TAnalysisPrefetch prefetch;

    // An output name is taken from the moment its file is named until that file is finished.
    const auto reserved = [&](const QString& path) {
        for (const auto& j : pending)
            if (!j->Skipped && j->Out == path)
                return true;
        return false;
    };
    const auto taken = [&](const QString& path) { return PathExists(path) || reserved(path); };
    const auto running = [&] {
        int n = 0;
        for (const auto& j : pending)
            n += j->Finished ? 0 : 1;
        return n;
    };

    const auto finish = [&](TJob& j) {
        m_estimate.FileStarted(j.Index);
        m_observer.FileStarted(j.Row, j.Index + 1, m_state.FilesTotal);
        if (j.Skipped) {
            m_list.SetStatus(j.Row, tx.Skipped);
            m_observer.FileFinished(j.Row, tx.Skipped, TFileOutcome::Skipped);
            m_estimate.FileFinished(true);
            ReportProgress(true);
            return;
        }
        if (j.Thread.joinable())
            j.Thread.join();
        if (j.Error)
            std::rethrow_exception(j.Error);
        if (j.ExitCode != 0) {
            j.Status = tx.Error + (j.TwoPass ? QStringLiteral(" = %1") : QStringLiteral(" (%1)")).arg(j.ExitCode);
            j.Outcome = TFileOutcome::Failed;
            m_encoderOutput = j.Output;
            RecordError(j.ExitCode, j.In, j.Out);
        }
        if (j.Stopped) {
            j.Status = tx.Aborted;
            j.Outcome = TFileOutcome::Aborted;
            result.Stopped = true;
        }
        m_list.SetStatus(j.Row, j.Status);
        if (!j.Out.isEmpty() && QFileInfo(j.Out).isFile() && QFileInfo(j.Out).size() == 0 && !isSource(j.Out))
            DeleteEmptyFile(j.Out);
        if (AppParams.KeepFileDates && j.Times.Read && QFileInfo(j.Out).isFile())
            ApplyFileTimes(j.Out, j.Times);
        if (!j.WorkDir.isEmpty())
            ClearLogs(j.WorkDir);
        m_observer.FileFinished(j.Row, j.Status, j.Outcome);
        m_estimate.FileFinished(false);
        ReportProgress(true);
    };

    bool stopForwarded = false;
    const auto poll = [&] {
        ProcessPendingEvents();
        m_stop.Poll();
        if (stopRequested() && !stopForwarded) {
            stopForwarded = true;
            prefetch.Cancel();
            for (auto& j : pending) {
                j->Stop = true;
                j->Runner.Send(QString(QLatin1Char(ff::StopKey)));
            }
        }
        if (m_flags.TerminateRequested && running() > 0) {
            TerminateApp(ffmpeg);
            for (auto& j : pending)
                j->Runner.TerminateChild();
        }
        while (!pending.empty() && pending.front()->Finished) {
            finish(*pending.front());
            pending.pop_front();
        }
    };
    const auto waitUntil = [&](const std::function<bool()>& done) {
        for (poll(); !done(); poll())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    // After an early exit the files already started end as they would have.
    const auto drain = [&] { waitUntil([&] { return pending.empty(); }); };

    int index = -1;
    for (int row = 0; row < m_list.rowCount(); ++row) {
        if (!m_list.IsChecked(row))
            continue;
        ++index;
        waitUntil([&] { return running() < m_options.Jobs || stopRequested(); });
        WaitWhilePaused();
        if (stopRequested())
            break;
        ++m_state.FileNo;
        auto job = std::make_unique<TJob>();
        job->Row = row;
        job->Index = index;
        job->In = m_list.GetNgFullFileName(row);
        job->Status = tx.Done;
        QString out = PlannedOutputPath(es, job->In);
        if (out.isEmpty()) {
            NotifyUser(MessageKind::Warning, ExpandLangText(tx.CantCreateDirectory, es.edOutDir));
            drain();
            return false;
        }
        // Overwrite and Skip decide on what an earlier file writing the same name has left, as one file after
        // another would; Rename takes the next name no file holds or will hold.
        if (es.cbOutputExists != 0)
            waitUntil([&] { return !reserved(out) || stopRequested(); });
        if (stopRequested())
            break;
        if (taken(out)) {
            if (es.cbOutputExists == 2) {
                job->Skipped = true;
                job->Out = out;
                job->Finished = true;
                pending.push_back(std::move(job));
                continue;
            }
            if (es.cbOutputExists != 1 || isSource(out)) {
                out = FirstFreeNumberedName(out, taken);
                job->Status = tx.OK_Renamed;
                job->Outcome = TFileOutcome::Renamed;
            } else {
                job->Status = tx.OK_Overwritten;
                job->Outcome = TFileOutcome::Overwritten;
            }
        }
        job->Out = out;

        ClearVideoFileInfo(m_source);
        m_source = AnalyseInTurn(prefetch, row, job->In, ffmpeg, !stopRequested());
        const TCommandGroups groups = BuildCommandGroups(es, m_source);
        if (groups.Failed) {
            drain();
            return false;
        }
        job->TwoPass = IsTwoPass(es);
        if (job->TwoPass) {
            // Each file keeps its own statistics, so that two-pass files do not read each other's.
            job->WorkDir = AppParams.LogDir + QStringLiteral("/%1").arg(index + 1);
            if (!QDir().mkpath(job->WorkDir))
                job->WorkDir.clear();
            job->Passes = {CommandArguments(groups, job->In, out, 1), CommandArguments(groups, job->In, out, 2)};
        } else {
            job->Passes = {CommandArguments(groups, job->In, out)};
        }
        if (AppParams.KeepFileDates)
            job->Times = ReadFileTimes(job->In);
        m_list.SetStatus(row, tx.Converting);

        if (out.isEmpty()) {
            // Every numbered name is taken: nothing can be written without overwriting.
            job->TwoPass = false;
            job->ExitCode = 1;
            job->Output = QStringList{QStringLiteral("No free output file name.")};
            job->Finished = true;
        } else {
            TJob* j = job.get();
            j->Thread = std::thread([j, ffmpeg] { j->Work(ffmpeg); });
        }
        pending.push_back(std::move(job));
    }
    prefetch.Cancel();
    drain();
    result.Stopped = result.Stopped || stopRequested();
    return true;
}

} // namespace crvn
