/*
 * Carries a scan from start to outcome across two threads. `start` supersedes the previous scan
 * and hands a fresh Task to `run`, which counts, asks if need be, scans, lays out and diffs in the
 * background. What `run` reports goes through `postTo` to `deliverProgress`, `askLargeProject` or
 * `finish`, which assert the GUI thread and check the task's ticket before calling a handler. Each
 * scan has its own Task, shared by both threads, so a superseded scan winds down without
 * disturbing its successor's state.
 */
#include "store/ScanJob.h"

#include "support/GuiThread.h"

#include <QPointer>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <new>

namespace lanternmoth {

/// What one scan shares between its thread and the GUI thread.
struct ScanJob::Task {
    std::uint64_t ticket = 0;
    QString root;
    LanternmothConfig config;
    /// The baseline when the scan started, so the diff can be computed off the GUI thread.
    std::shared_ptr<const ProjectIR> baseline;
    std::shared_future<void> predecessorFreed;
    // Set on the GUI thread and polled by the scan's thread, so cancelling is a request: the scan
    // goes on until its next check.
    std::atomic<bool> cancelled{false};

    /// Progress is coalesced: the newest report waits here until the GUI thread takes it.
    std::mutex progressMutex;
    std::optional<ScanProgress> pendingProgress;
    bool progressPosted = false;

    /// The newest report, or nothing; with nothing waiting, the next report is posted anew.
    std::optional<ScanProgress> takeProgress() {
        std::lock_guard lock(progressMutex);
        std::optional<ScanProgress> progress;
        progress.swap(pendingProgress);
        // Cleared under the same lock as the check for a waiting report. Otherwise a report stored
        // between the two would find the flag still set and never be posted.
        if (!progress)
            progressPosted = false;
        return progress;
    }

    std::promise<LargeProjectAnswer> answer;
    std::once_flag answered;
    // A second `set_value` on the promise would throw std::future_error; `call_once` turns every
    // answer after the first into a no-op.
    void giveAnswer(LargeProjectAnswer a) {
        std::call_once(answered, [&] { answer.set_value(a); });
    }
};

namespace {

constexpr std::int64_t largeProjectThreshold = 10000;
constexpr std::chrono::milliseconds progressInterval{30};

} // namespace

ScanJob::ScanJob(const SymbolScanner& scanner, StoreDialogs* const& dialogs, Handlers handlers)
    : scanner_(scanner), dialogs_(dialogs), handlers_(std::move(handlers)) {}

ScanJob::~ScanJob() {
    // A scan waiting for an answer that will never come ends through its cancellation poll.
    if (current_)
        current_->cancelled = true;
}

bool ScanJob::isCurrent(const Task& task) const { return scans_.isNewest(task.ticket); }

void ScanJob::start(const QString& root, const LanternmothConfig& config, std::shared_ptr<const ProjectIR> baseline,
                    std::shared_future<void> predecessorFreed) {
    supersede();
    auto task = std::make_shared<Task>();
    task->ticket = scans_.issue();
    task->root = root;
    task->config = config;
    task->baseline = std::move(baseline);
    task->predecessorFreed = std::move(predecessorFreed);
    current_ = task;
    jobs_.start([this, task] { run(task); });
}

void ScanJob::cancel() {
    if (current_)
        current_->cancelled = true;
}

void ScanJob::supersede() {
    if (current_) {
        current_->cancelled = true;
        current_.reset();
    }
    scans_.dropAll();
    if (questionPending_) {
        questionPending_ = false;
        if (dialogs_)
            dialogs_->withdrawLargeProjectQuestion();
    }
}

void ScanJob::run(const std::shared_ptr<Task>& task) {
    Task* const raw = task.get();
    const auto isCancelled = [raw] { return raw->cancelled.load(); };
    // Whether `future` became ready before the scan was cancelled.
    const auto awaited = [&isCancelled](const auto& future) {
        // Waits in steps of 20 ms because setting the flag doesn't wake a future, so a cancel is
        // noticed after about one step. A future that is already ready wins over a cancel.
        while (future.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
            if (isCancelled())
                return false;
        return true;
    };
    const auto report = [this, task](const ScanProgress& progress) {
        std::lock_guard lock(task->progressMutex);
        task->pendingProgress = progress;
        // A delivery is already due and will take this report. Of reports made 5, 10 and 20 ms
        // after a delivery, only the last is left for the next one at 30 ms.
        if (task->progressPosted)
            return;
        task->progressPosted = true;
        postTo(this, [this, task] { deliverProgress(task); });
    };
    const auto finishWith = [this, task](ScanOutcome outcome) {
        postTo(this, [this, task, outcome = std::move(outcome)]() mutable { finish(task, std::move(outcome)); });
    };

    report({ScanPhase::discoveringFiles, 0, 1, std::string("Counting files\u2026")});
    try {
        const std::int64_t count = scanner_.countSourceFiles(task->root.toStdString(), task->config, isCancelled);
        if (isCancelled())
            return finishWith({ScanOutcome::Stopped{}});
        // 9999 files go straight on to the scan; 10000 hold this thread until the question is
        // answered or the scan is cancelled.
        if (count >= largeProjectThreshold) {
            auto answer = task->answer.get_future();
            postTo(this, [this, task, count] { askLargeProject(task, count); });
            if (!awaited(answer))
                return finishWith({ScanOutcome::Stopped{}});
            if (answer.get() != LargeProjectAnswer::proceed)
                return finishWith({ScanOutcome::Stopped{}});
        }
        if (task->predecessorFreed.valid() && !awaited(task->predecessorFreed))
            return finishWith({ScanOutcome::Stopped{}});
        auto model = std::make_shared<ProjectIR>(
            scanner_.scanProject(task->root.toStdString(), task->config, SymbolScanner::defaultBatchSize,
                                 SymbolScanner::defaultMaxConcurrentParses, count, report, isCancelled));
        ScanOutcome::Success success;
        // The layout and the diff both read `*model`, so they must come before the move into
        // `success.model`, which leaves `model` null.
        success.sorted = std::make_shared<const SortedSymbols>(laidOutSymbolsOf(*model));
        success.baseline = task->baseline;
        if (task->baseline)
            success.diff = ModelDiff::of(*task->baseline, *model);
        success.model = std::move(model);
        finishWith({std::move(success)});
    } catch (const SymbolScannerError& error) {
        if (error.kind() == SymbolScannerError::Case::cancelled)
            finishWith({ScanOutcome::Stopped{}});
        else
            finishWith({ScanOutcome::Failed{QString::fromUtf8(error.what()), std::nullopt}});
    } catch (const std::bad_alloc&) {
        // A file's analysis names its file; this is memory running out anywhere else (the
        // model, the links, the layout).
        finishWith({ScanOutcome::Failed{QStringLiteral("Ran out of memory while scanning \u201C%1\u201D. Exclude large "
                                                       "folders in lanternmoth.json to scan the rest.")
                                            .arg(task->root),
                                        std::nullopt}});
    } catch (const std::exception& error) {
        // std::bad_alloc derives from std::exception, so its handler has to stand above this one
        // to be reached.
        finishWith({ScanOutcome::Failed{QString::fromUtf8(error.what()), std::nullopt}});
    } catch (...) {
        // `BackgroundJobs::work` catches nothing, so an exception leaving this function would end
        // the program through std::terminate.
        finishWith({ScanOutcome::Failed{QStringLiteral("Unknown error"), std::nullopt}});
    }
}

void ScanJob::deliverProgress(const std::shared_ptr<Task>& task) {
    assertGuiThread();
    std::optional<ScanProgress> progress = task->takeProgress();
    if (!progress)
        return;
    // A superseded task's reports are still taken, then dropped; its chain of deliveries ends once
    // one finds nothing waiting.
    if (isCurrent(*task))
        handlers_.progress(std::move(*progress));
    // Reports made meanwhile wait for the next delivery: nobody reads more than a few dozen a
    // second, and repainting the panel for each of thousands would take time from the scan.
    QTimer::singleShot(progressInterval, this, [this, task] { deliverProgress(task); });
}

void ScanJob::askLargeProject(const std::shared_ptr<Task>& task, std::int64_t fileCount) {
    assertGuiThread();
    // The scan may have been cancelled or superseded while this call was queued; then no dialog is
    // shown.
    if (!isCurrent(*task) || task->cancelled) {
        task->giveAnswer(LargeProjectAnswer::cancel);
        return;
    }
    if (!dialogs_) {
        task->giveAnswer(LargeProjectAnswer::proceed);
        return;
    }
    questionPending_ = true;
    // The dialog may answer after the job is gone or the scan is superseded: the QPointer guards
    // the job's members, and the captured task keeps the promise alive.
    dialogs_->askLargeProject(fileCount, [self = QPointer<ScanJob>(this), task](LargeProjectAnswer answer) {
        assertGuiThread();
        if (self && self->isCurrent(*task)) {
            self->questionPending_ = false;
            if (answer == LargeProjectAnswer::excludeMore)
                self->handlers_.excludeMoreChosen();
        }
        // Given even when the scan is stale, and only after the `excludeMoreChosen` handler, so
        // the scan is still waiting while that handler runs.
        task->giveAnswer(answer);
    });
}

void ScanJob::finish(const std::shared_ptr<Task>& task, ScanOutcome outcome) {
    assertGuiThread();
    if (!isCurrent(*task))
        return;
    // A report can still be waiting out the 30 ms interval when the scan fails. Taking it here
    // hands it over with the failure, and the delivery due later finds nothing.
    if (auto* failed = std::get_if<ScanOutcome::Failed>(&outcome.result))
        failed->undeliveredProgress = task->takeProgress();
    handlers_.finished(std::move(outcome));
}

} // namespace lanternmoth
