#include "store/ProjectStore.h"

#include "support/BackgroundJobs.h"
#include "store/BaselineFile.h"
#include "exports/GraphExport.h"
#include "settings/PreferencesManager.h"
#include "settings/RecentProjectsManager.h"
#include "modeldata/SymbolFilter.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <variant>

namespace lanternmoth {

/// What one scan shares between its thread and the store. The store holds the current one;
/// a task that is no longer held there is superseded and its messages are dropped on arrival.
struct ScanTask {
    QString root;
    LanternmothConfig config;
    /// The baseline when the scan started, so the diff can be computed off the GUI thread.
    std::shared_ptr<const ProjectIR> baseline;
    std::atomic<bool> cancelled{false};

    /// Progress is coalesced: the newest report waits here until the GUI thread takes it.
    std::mutex progressMutex;
    std::optional<ScanProgress> pendingProgress;
    bool progressPosted = false;

    /// The newest report, or nothing; with nothing waiting, the next report is posted anew.
    std::optional<ScanProgress> takeProgress();

    std::promise<LargeProjectAnswer> answer;
    std::once_flag answered;
    void giveAnswer(LargeProjectAnswer a) {
        std::call_once(answered, [&] { answer.set_value(a); });
    }
};

struct ProjectStore::ScanOutcome {
    struct Success {
        std::shared_ptr<const ProjectIR> model;
        std::shared_ptr<const SortedSymbols> sorted;
        std::optional<ProjectDiffResult> diff;
    };
    struct Stopped {}; // cancelled, or the large-project question was refused
    struct Failed {
        QString message;
    };
    std::variant<Success, Stopped, Failed> result;
};

namespace {

constexpr std::int64_t largeProjectThreshold = 10000;
constexpr std::chrono::milliseconds progressInterval{30};

QString errorText(const std::exception& error) { return QString::fromUtf8(error.what()); }

std::unordered_set<ProjectDiffResult::Edge> addedEdgesOf(const std::optional<ProjectDiffResult>& diff) {
    if (!diff)
        return {};
    return {diff->addedEdges.begin(), diff->addedEdges.end()};
}

/// Runs `apply` on the store's thread later. Jobs are joined before the store goes, and Qt drops
/// a queued call whose receiver is gone, so `apply` never sees a dead store.
template <typename F>
void postToStore(ProjectStore* store, F&& apply) {
    QMetaObject::invokeMethod(store, std::forward<F>(apply), Qt::QueuedConnection);
}

} // namespace

ProjectStore::ProjectStore(QString resourceDir, QObject* parent)
    : QObject(parent), resourceDir_(std::move(resourceDir)), scanner_(SymbolScanner::withDefaultPlugins()),
      sortedSymbols_(std::make_shared<const SortedSymbols>()), jobs_(std::make_unique<BackgroundJobs>()) {}

ProjectStore::~ProjectStore() {
    if (scanTask_)
        scanTask_->cancelled = true;
    // A scan waiting for an answer that will never come ends through its cancellation poll.
    jobs_.reset();
}


// MARK: fields the views write

void ProjectStore::setSearchText(const QString& text) {
    if (text == searchText_)
        return;
    searchText_ = text;
    emit searchTextChanged();
}

void ProjectStore::setKindFilter(std::optional<SymbolKind> kind) {
    if (kind == kindFilter_)
        return;
    kindFilter_ = kind;
    emit kindFilterChanged();
}

void ProjectStore::setDiffModeEnabled(bool enabled) {
    if (enabled == diffModeEnabled_)
        return;
    diffModeEnabled_ = enabled;
    emit diffModeEnabledChanged();
}

void ProjectStore::clearLastExportError() { setLastExportError(std::nullopt); }

// MARK: setters that notify

void ProjectStore::setScanState(ScanState state) {
    if (state == scanState_)
        return;
    scanState_ = std::move(state);
    emit scanStateChanged();
}

void ProjectStore::setScanProgress(std::optional<ScanProgress> progress) {
    const bool same = progress.has_value() == scanProgress_.has_value() &&
                      (!progress || (progress->phase == scanProgress_->phase &&
                                     progress->processed == scanProgress_->processed &&
                                     progress->total == scanProgress_->total &&
                                     progress->currentPath == scanProgress_->currentPath));
    if (same)
        return;
    scanProgress_ = std::move(progress);
    emit scanProgressChanged();
}

void ProjectStore::setLastExportError(std::optional<QString> message) {
    if (message == lastExportError_)
        return;
    lastExportError_ = std::move(message);
    emit lastExportErrorChanged();
}

void ProjectStore::setRecentProjects(QStringList recents) {
    if (recents == recentProjects_)
        return;
    recentProjects_ = std::move(recents);
    emit recentProjectsChanged();
}

void ProjectStore::setDiff(std::optional<ProjectDiffResult> diff) {
    if (diff == diffResult_)
        return;
    diffAddedEdges_ = addedEdgesOf(diff);
    diffResult_ = std::move(diff);
    emit diffResultChanged();
}

void ProjectStore::setSelection(std::optional<std::string> id, ImpactLevels levels, std::set<std::string> downstream) {
    if (id == selectedSymbolId_ && levels == impactLevels_ && downstream == downstreamContext_)
        return;
    selectedSymbolId_ = std::move(id);
    impactLevels_ = std::move(levels);
    downstreamContext_ = std::move(downstream);
    emit selectionChanged();
}

void ProjectStore::setExportsRunning(int count) {
    const bool was = exportInProgress();
    exportsRunning_ = count;
    if (was != exportInProgress())
        emit exportInProgressChanged();
}

void ProjectStore::setBaselineLoading(bool loading) {
    if (loading == baselineLoading_)
        return;
    baselineLoading_ = loading;
    emit baselineLoadingChanged();
}

// MARK: scan workflow

void ProjectStore::reset() {
    if (scanTask_) {
        scanTask_->cancelled = true;
        scanTask_.reset();
    }
    if (questionPending_) {
        questionPending_ = false;
        if (dialogs_)
            dialogs_->withdrawLargeProjectQuestion();
    }
    setScanState({});
    setScanProgress(std::nullopt);
    // Freeing a model of 100,000 symbols takes a good part of a second: let a thread do it.
    struct Retired {
        std::shared_ptr<const ProjectIR> ir;
        std::shared_ptr<const SortedSymbols> sorted;
        std::optional<ProjectDiffResult> diff;
        std::unordered_set<ProjectDiffResult::Edge> addedEdges;
    };
    auto retired = std::make_shared<Retired>();
    const bool hadModel = ir_ != nullptr, hadPositions = !sortedSymbols_->basePoints.empty(), hadDiff = diffResult_.has_value();
    retired->ir = std::move(ir_);
    ir_.reset();
    retired->sorted = std::exchange(sortedSymbols_, std::make_shared<const SortedSymbols>());
    retired->diff.swap(diffResult_);
    retired->addedEdges.swap(diffAddedEdges_);
    if (hadModel)
        emit irChanged();
    setSelection(std::nullopt, {}, {});
    if (hadPositions)
        emit nodePositionsChanged();
    if (!collapsedNodes_.empty()) {
        collapsedNodes_.clear();
        emit collapsedNodesChanged();
    }
    if (hadDiff)
        emit diffResultChanged();
    // Only now: the views have let go of the old model while hearing of the change, so the
    // thread's reference is the last one and the freeing happens there.
    jobs_->start([retired = std::move(retired)]() mutable { retired.reset(); });
}

void ProjectStore::scan(const QString& rootPath) {
    reset();
    const QString root = RecentProjectsManager::standardizedPath(rootPath);
    // A folder that is gone (a moved recent project, a dropped file) would otherwise scan as an
    // empty project; say so instead, and record nothing for it.
    if (root.isEmpty() || !QFileInfo(root).isDir()) {
        const QString shown = root.isEmpty() ? rootPath : root;
        setScanState(ScanState::failed(QFileInfo::exists(shown)
                                           ? QStringLiteral("\u201C%1\u201D is not a folder.").arg(shown)
                                           : QStringLiteral("The folder \u201C%1\u201D does not exist.").arg(shown)));
        refreshRecents();
        return;
    }
    setScanState({ScanState::Kind::indexing, {}});
    const LanternmothConfig merged = PreferencesManager::mergedConfig(root);
    if (merged != config_) {
        config_ = merged;
        emit configChanged();
    }
    addRecentIfAppropriate(root);
    refreshRecents();

    auto task = std::make_shared<ScanTask>();
    task->root = root;
    task->config = config_;
    task->baseline = baselineIR_;
    scanTask_ = task;
    jobs_->start([this, task] { runScanTask(task); });
}

void ProjectStore::cancelScan() {
    if (scanTask_)
        scanTask_->cancelled = true;
}

void ProjectStore::runScanTask(std::shared_ptr<ScanTask> task) {
    ScanTask* const raw = task.get();
    const auto isCancelled = [raw] { return raw->cancelled.load(); };
    const auto report = [this, task](const ScanProgress& progress) {
        std::lock_guard lock(task->progressMutex);
        task->pendingProgress = progress;
        if (task->progressPosted)
            return;
        task->progressPosted = true;
        postToStore(this, [this, task] { deliverProgress(task); });
    };
    const auto finish = [this, task](ScanOutcome outcome) {
        postToStore(this, [this, task, outcome = std::move(outcome)]() mutable { finishScan(task.get(), std::move(outcome)); });
    };

    report({ScanPhase::discoveringFiles, 0, 1, std::string("Counting files\u2026")});
    try {
        const std::int64_t count = scanner_.countSourceFiles(task->root.toStdString(), task->config, isCancelled);
        if (isCancelled())
            return finish({ScanOutcome::Stopped{}});
        if (count >= largeProjectThreshold) {
            auto answer = task->answer.get_future();
            postToStore(this, [this, task, count] { askLargeProject(task.get(), count); });
            while (answer.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
                if (isCancelled())
                    return finish({ScanOutcome::Stopped{}});
            if (answer.get() != LargeProjectAnswer::proceed)
                return finish({ScanOutcome::Stopped{}});
        }
        auto model = std::make_shared<ProjectIR>(scanner_.scanProject(task->root.toStdString(), task->config, 200, 4,
                                                                      count, report, isCancelled));
        ScanOutcome::Success success;
        success.sorted = std::make_shared<const SortedSymbols>(laidOutSymbolsOf(*model));
        if (task->baseline)
            success.diff = ProjectDiff::diff(*task->baseline, *model);
        success.model = std::move(model);
        finish({std::move(success)});
    } catch (const SymbolScannerError& error) {
        if (error.kind() == SymbolScannerError::Case::cancelled)
            finish({ScanOutcome::Stopped{}});
        else
            finish({ScanOutcome::Failed{errorText(error)}});
    } catch (const std::exception& error) {
        finish({ScanOutcome::Failed{errorText(error)}});
    } catch (...) {
        finish({ScanOutcome::Failed{QStringLiteral("Unknown error")}});
    }
}

std::optional<ScanProgress> ScanTask::takeProgress() {
    std::lock_guard lock(progressMutex);
    std::optional<ScanProgress> progress;
    progress.swap(pendingProgress);
    if (!progress)
        progressPosted = false;
    return progress;
}

void ProjectStore::deliverProgress(const std::shared_ptr<ScanTask>& task) {
    std::optional<ScanProgress> progress = task->takeProgress();
    if (!progress)
        return;
    if (isCurrent(task.get()) && scanState_.kind == ScanState::Kind::indexing)
        setScanProgress(std::move(progress));
    // Reports made meanwhile wait for the next delivery: nobody reads more than a few dozen a
    // second, and repainting the panel for each of thousands would take time from the scan.
    QTimer::singleShot(progressInterval, this, [this, task] { deliverProgress(task); });
}

LargeProjectQuestion largeProjectQuestion(std::int64_t fileCount) {
    const QString count = QString::number(fileCount);
    if (fileCount >= 50000)
        return {QStringLiteral("Very large project"),
                QStringLiteral("This project contains %1 source files. Scanning may take several minutes and use "
                               "significant memory. Consider scanning a subdirectory or excluding more folders.")
                    .arg(count)};
    return {QStringLiteral("Large project"),
            QStringLiteral("This project contains %1 source files. Scanning may take a while. You can exclude "
                           "folders (e.g. build outputs) to speed it up.")
                .arg(count)};
}

void ProjectStore::askLargeProject(ScanTask* task, std::int64_t fileCount) {
    if (!isCurrent(task) || task->cancelled) {
        task->giveAnswer(LargeProjectAnswer::cancel);
        return;
    }
    if (!dialogs_) {
        task->giveAnswer(LargeProjectAnswer::proceed);
        return;
    }
    questionPending_ = true;
    QPointer<ProjectStore> self(this);
    std::shared_ptr<ScanTask> held = scanTask_;
    dialogs_->askLargeProject(fileCount, [self, held](LargeProjectAnswer answer) {
        if (self && self->isCurrent(held.get())) {
            self->questionPending_ = false;
            if (answer == LargeProjectAnswer::excludeMore)
                self->openScanningPreferences();
        }
        held->giveAnswer(answer);
    });
}

void ProjectStore::openScanningPreferences() {
    PreferencesManager::setValue(SettingsKey::preferencesSelectedTab, QStringLiteral("scanning"));
    emit settingsWindowRequested();
}

void ProjectStore::finishScan(ScanTask* task, ScanOutcome outcome) {
    if (!isCurrent(task))
        return;
    if (std::holds_alternative<ScanOutcome::Stopped>(outcome.result)) {
        setScanState({});
        setScanProgress(std::nullopt);
        return;
    }
    if (auto* failed = std::get_if<ScanOutcome::Failed>(&outcome.result)) {
        // The failed state keeps the last report, including one still waiting for delivery.
        if (auto progress = scanTask_->takeProgress())
            setScanProgress(std::move(progress));
        setScanState(ScanState::failed(failed->message));
        return;
    }
    auto& success = std::get<ScanOutcome::Success>(outcome.result);
    // Everything of the new model is in place before anyone hears of it.
    ir_ = std::move(success.model);
    sortedSymbols_ = std::move(success.sorted);
    emit irChanged();
    emit nodePositionsChanged();
    setScanState({ScanState::Kind::ready, {}});
    setScanProgress(std::nullopt);
    if (!selectedSymbolId_ && !allSymbolIdsSorted().empty())
        select(allSymbolIdsSorted().front());
    if (baselineIR_ == task->baseline)
        setDiff(std::move(success.diff));
    else
        recomputeDiffIfPossible();
}

void ProjectStore::performFirstLaunchIfNeeded() {
    if (didAttemptFirstLaunch_)
        return;
    didAttemptFirstLaunch_ = true;
    if (PreferencesManager::flag(SettingsKey::hasCompletedOnboarding, false) ||
        !PreferencesManager::flag(SettingsKey::showOnboardingOnLaunch, true))
        return;
    const QString sample = QDir(resourceDir_).filePath(QStringLiteral("SampleProject"));
    if (!QFileInfo(sample).isDir()) {
        setScanState(ScanState::failed(QStringLiteral("Bundled sample project not found in app resources.")));
        return;
    }
    scan(sample);
    presentOnboarding();
}

void ProjectStore::presentOnboarding() {
    if (showOnboardingOverlay_)
        return;
    showOnboardingOverlay_ = true;
    emit showOnboardingOverlayChanged();
}

void ProjectStore::completeOnboarding() {
    PreferencesManager::setValue(SettingsKey::hasCompletedOnboarding, true);
    if (!showOnboardingOverlay_)
        return;
    showOnboardingOverlay_ = false;
    emit showOnboardingOverlayChanged();
}


// MARK: selection and filtering

void ProjectStore::select(const std::string& symbolId) {
    QMetaObject::invokeMethod(this, [this, symbolId] { applySelection(symbolId); }, Qt::QueuedConnection);
}

void ProjectStore::applySelection(const std::string& symbolId) {
    if (!ir_)
        return;
    std::set<std::string> downstream;
    if (const auto it = ir_->symbols.find(symbolId); it != ir_->symbols.end())
        downstream = it->second.refsOut;
    setSelection(symbolId, calculateBlastRadius(symbolId, *ir_, config_.maxDepth), std::move(downstream));
}

void ProjectStore::clearSelection() {
    QMetaObject::invokeMethod(this, [this] { setSelection(std::nullopt, {}, {}); }, Qt::QueuedConnection);
}

void ProjectStore::updateMaxDepth(std::int64_t depth) {
    const std::int64_t clamped = std::clamp<std::int64_t>(depth, 1, 12);
    if (clamped != config_.maxDepth) {
        config_.maxDepth = clamped;
        emit configChanged();
    }
    if (ir_ && selectedSymbolId_)
        setSelection(selectedSymbolId_, calculateBlastRadius(*selectedSymbolId_, *ir_, clamped), downstreamContext_);
}

std::optional<std::int64_t> ProjectStore::impactLevel(const std::string& symbolId) const {
    for (const auto& [level, ids] : impactLevels_)
        if (ids.contains(symbolId))
            return level;
    return std::nullopt;
}

void ProjectStore::toggleCollapsedSelected() {
    if (!selectedSymbolId_)
        return;
    if (!collapsedNodes_.erase(*selectedSymbolId_))
        collapsedNodes_.insert(*selectedSymbolId_);
    emit collapsedNodesChanged();
}

std::vector<std::string> ProjectStore::filteredSymbolIds() const {
    if (!ir_)
        return {};
    return filterSymbolIds(allSymbolIdsSorted(), *ir_, searchText_, kindFilter_);
}

// MARK: folders and recents

void ProjectStore::chooseProjectFolder() {
    if (!dialogs_)
        return;
    QPointer<ProjectStore> self(this);
    dialogs_->chooseProjectFolder([self](const QString& folder) {
        if (self && !folder.isEmpty())
            self->scan(folder);
    });
}

void ProjectStore::addRecentIfAppropriate(const QString& rootPath) {
    // Whole path components: the program's folder itself or anything below it, so the sample
    // project stays out while a sibling folder whose name merely starts alike does not.
    const QString appDir = RecentProjectsManager::standardizedPath(resourceDir_);
    const QString path = RecentProjectsManager::standardizedPath(rootPath);
    const QString prefix = appDir.endsWith(QLatin1Char('/')) ? appDir : appDir + QLatin1Char('/');
    if (path == appDir || path.startsWith(prefix))
        return;
    RecentProjectsManager::addRecent(path);
}

std::optional<QString> ProjectStore::extractFirstFileURL(const QList<QUrl>& urls) {
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (!QDir::isAbsolutePath(path))
            continue;
        return RecentProjectsManager::standardizedPath(path);
    }
    return std::nullopt;
}

void ProjectStore::refreshRecents() { setRecentProjects(RecentProjectsManager::getRecents()); }

void ProjectStore::clearRecents() {
    RecentProjectsManager::clearRecents();
    refreshRecents();
}

// MARK: baseline and diff

void ProjectStore::chooseBaselineSnapshot() {
    if (!dialogs_)
        return;
    QPointer<ProjectStore> self(this);
    dialogs_->chooseBaselineFile([self](const QString& file) {
        if (self && !file.isEmpty())
            self->loadBaseline(file);
    });
}

void ProjectStore::loadBaseline(const QString& filePath) {
    // Reading and decoding a large snapshot takes a while: do it off the GUI thread, together
    // with the diff against the model shown now. The outcome is applied only while this is the
    // newest choice, and its diff only if the model is still the one shown.
    std::shared_ptr<const ProjectIR> model = ir_;
    const std::uint64_t ticket = baselineLoads_.issue();
    setBaselineLoading(true);
    jobs_->start([this, filePath, model, ticket] {
        std::shared_ptr<const ProjectIR> baseline;
        std::optional<ProjectDiffResult> diff;
        QString failure;
        try {
            baseline = std::make_shared<ProjectIR>(readBaseline(filePath));
            if (model)
                diff = ProjectDiff::diff(*baseline, *model);
        } catch (const std::exception& error) {
            failure = QStringLiteral("Failed to load baseline: ") + errorText(error);
        }
        postToStore(this, [this, baseline, diff = std::move(diff), failure, model, ticket]() mutable {
            if (!baselineLoads_.isNewest(ticket))
                return;
            setBaselineLoading(false);
            if (!baseline) {
                setLastExportError(failure);
                return;
            }
            baselineIR_ = baseline;
            emit baselineIRChanged();
            if (ir_ == model)
                setDiff(std::move(diff));
            else
                recomputeDiffIfPossible();
        });
    });
}

void ProjectStore::recomputeDiffIfPossible() {
    if (baselineIR_ && ir_)
        setDiff(ProjectDiff::diff(*baselineIR_, *ir_));
    else
        setDiff(std::nullopt);
}

std::vector<ProjectStore::LevelCounts> ProjectStore::blastRadiusDeltaCountsForSelection() const {
    if (!diffModeEnabled_ || !baselineIR_ || !ir_ || !selectedSymbolId_)
        return {};
    const auto delta = ProjectDiff::blastRadiusDelta(*selectedSymbolId_, *baselineIR_, *ir_, config_.maxDepth);
    std::vector<LevelCounts> counts;
    for (std::int64_t level = 1; level <= config_.maxDepth; ++level)
        if (const auto it = delta.find(level); it != delta.end())
            counts.push_back({level, static_cast<std::int64_t>(it->second.added.size()),
                              static_cast<std::int64_t>(it->second.removed.size())});
    return counts;
}

// MARK: export

NodePositions ProjectStore::nodePositions() const { return positionsOf(*sortedSymbols_); }

void ProjectStore::exportGraph(GraphExportFormat format) {
    if (!ir_ || !dialogs_)
        return;
    // The model and its positions are taken together now: a scan started while the dialog is
    // open can neither blank the export nor mix two models.
    auto model = ir_;
    auto layout = sortedSymbols_;
    QPointer<ProjectStore> self(this);
    dialogs_->chooseExportDestination(format, [self, format, model, layout](const QString& destination) {
        if (self && !destination.isEmpty())
            self->startExport(format, destination, model, layout);
    });
}

void ProjectStore::exportGraphTo(GraphExportFormat format, const QString& destination) {
    if (!ir_)
        return;
    startExport(format, destination, ir_, sortedSymbols_);
}

void ProjectStore::startExport(GraphExportFormat format, const QString& destination,
                               std::shared_ptr<const ProjectIR> model, std::shared_ptr<const SortedSymbols> layout) {
    setExportsRunning(exportsRunning_ + 1);
    const std::uint64_t ticket = exports_.issue();
    const DestinationClaims::Claim claim = exportDestinations_.claim(destination);
    // The position map of a large model takes a while to build: the job makes it.
    jobs_->start([this, format, claim, model, layout, ticket] {
        std::optional<QString> failure;
        try {
            writeFileAtomically(GraphExport::makeData(format, *model, positionsOf(*layout)), exportDestinations_, claim);
        } catch (const std::exception& error) {
            failure = errorText(error);
        }
        postToStore(this, [this, failure, ticket] {
            setExportsRunning(exportsRunning_ - 1);
            if (exports_.isNewest(ticket))
                setLastExportError(failure);
        });
    });
}

} // namespace lanternmoth
