#pragma once
// The scan workflow off the GUI thread: counting the files, asking before a large project,
// scanning, laying out the model and diffing it against the baseline of when the scan started.
// Progress reports are coalesced, and only the current scan's messages reach the store.

#include "ScanProgress.h"
#include "Config/LanternmothConfig.h"
#include "SymbolScanner.h"
#include "modeldata/SortedSymbols.h"
#include "store/ModelDiff.h"
#include "store/StoreDialogs.h"
#include "support/BackgroundJobs.h"
#include "support/RequestTickets.h"

#include <QObject>
#include <QString>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <variant>

namespace lanternmoth {

/// How a scan ended.
struct ScanOutcome {
    struct Success {
        std::shared_ptr<const ProjectIR> model;
        std::shared_ptr<const SortedSymbols> sorted;
        /// The baseline when the scan started, and the model's diff against it (none without one).
        std::shared_ptr<const ProjectIR> baseline;
        std::optional<ModelDiff> diff;
    };
    struct Stopped {}; // cancelled, or the large-project question was refused
    struct Failed {
        QString message;
        /// The newest report not yet delivered, if any.
        std::optional<ScanProgress> undeliveredProgress;
    };
    std::variant<Success, Stopped, Failed> result;
};

/// Runs one scan at a time. A scan is current from its start until the next one starts or it is
/// superseded; the messages of a scan that is no longer current are dropped on arrival.
class ScanJob : public QObject {
public:
    /// Called on the GUI thread, for the current scan only.
    struct Handlers {
        std::function<void(ScanProgress)> progress;
        std::function<void(ScanOutcome)> finished;
        /// "Exclude More…" answered the scan's question; the scan then finishes as stopped.
        std::function<void()> excludeMoreChosen;
    };

    /// `dialogs` is the owner's pointer, read when a question is asked or withdrawn (none: a
    /// large project is scanned without asking). The scanner and the pointer outlive the job.
    ScanJob(const SymbolScanner& scanner, StoreDialogs* const& dialogs, Handlers handlers);
    /// Cancels the current scan and joins every scan still running.
    ~ScanJob() override;

    /// Supersedes the current scan and starts one of `root`. The scan builds its model only once
    /// `predecessorFreed` is ready (when valid), so the model it replaces is not alive beside it.
    void start(const QString& root, const LanternmothConfig& config, std::shared_ptr<const ProjectIR> baseline,
               std::shared_future<void> predecessorFreed);
    /// Asks the current scan to stop; it stays current and finishes as stopped.
    void cancel();
    /// Cancels the current scan and ends its currency; a question it asked is withdrawn.
    void supersede();

private:
    struct Task;

    bool isCurrent(const Task& task) const;
    void run(const std::shared_ptr<Task>& task);
    void deliverProgress(const std::shared_ptr<Task>& task);
    void askLargeProject(const std::shared_ptr<Task>& task, std::int64_t fileCount);
    void finish(const std::shared_ptr<Task>& task, ScanOutcome outcome);

    const SymbolScanner& scanner_;
    StoreDialogs* const& dialogs_;
    const Handlers handlers_;
    RequestTickets scans_;
    std::shared_ptr<Task> current_;
    bool questionPending_ = false;
    /// Declared last, so it joins the scans before anything they use goes.
    BackgroundJobs jobs_;
};

} // namespace lanternmoth
