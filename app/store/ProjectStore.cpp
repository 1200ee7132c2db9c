#include "store/ProjectStore.h"

#include "Support/BackgroundDisposal.h"
#include "modeldata/SymbolFilter.h"
#include "settings/PreferencesManager.h"
#include "settings/RecentProjectsManager.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <future>
#include <malloc.h>
#include <utility>

namespace lanternmoth {

ProjectStore::ProjectStore(QString resourceDir, QObject* parent)
    : QObject(parent), resourceDir_(std::move(resourceDir)), scanner_(SymbolScanner::withDefaultPlugins()),
      sortedSymbols_(std::make_shared<const SortedSymbols>()),
      baselineComparison_({.loaded = [this](BaselineComparison::Loaded loaded) { finishBaselineLoad(std::move(loaded)); },
                           .compared = [this](BaselineComparison::Compared compared) { finishComparison(std::move(compared)); },
                           .counted = [this](std::vector<LevelCounts> counts) { setDeltaCounts(std::move(counts)); }}),
      exports_({.inProgressChanged = [this] { emit exportInProgressChanged(); },
                .newestEnded = [this](std::optional<QString> failure) { setLastExportError(std::move(failure)); }}),
      scanJob_(scanner_, dialogs_,
               {.progress =
                    [this](ScanProgress progress) {
                        if (scanState_.kind == ScanState::Kind::indexing)
                            setScanProgress(std::move(progress));
                    },
                .finished = [this](ScanOutcome outcome) { finishScan(std::move(outcome)); },
                .excludeMoreChosen = [this] { openScanningPreferences(); }}) {}

ProjectStore::~ProjectStore() = default;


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
    refreshDeltaCounts();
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

void ProjectStore::setDiff(std::optional<ModelDiff> diff) {
    baselineComparison_.dropComparison();
    // Freeing a diff of a large model takes a while: the disposal thread frees the one let go.
    if (diff ? diffResult_ && diff->result == *diffResult_ : !diffResult_) {
        if (diff)
            disposeInBackground([diff = std::move(*diff)] {});
        return;
    }
    if (diffResult_)
        disposeInBackground([old = ModelDiff{std::move(*diffResult_), std::move(diffAddedEdges_)}] {});
    diffResult_.reset();
    diffAddedEdges_.clear();
    if (diff) {
        diffResult_ = std::move(diff->result);
        diffAddedEdges_ = std::move(diff->addedEdges);
    }
    emit diffResultChanged();
}

void ProjectStore::setDeltaCounts(std::vector<LevelCounts> counts) {
    if (counts == deltaCounts_)
        return;
    deltaCounts_ = std::move(counts);
    emit blastRadiusDeltaCountsChanged();
}

void ProjectStore::setSelection(std::optional<std::string> id, ImpactLevels levels, std::set<std::string> downstream) {
    if (id == selectedSymbolId_ && levels == impactLevels_ && downstream == downstreamContext_)
        return;
    selectedSymbolId_ = std::move(id);
    impactLevels_ = std::move(levels);
    downstreamContext_ = std::move(downstream);
    refreshDeltaCounts();
    emit selectionChanged();
}

void ProjectStore::setBaselineLoading(bool loading) {
    if (loading == baselineLoading_)
        return;
    baselineLoading_ = loading;
    emit baselineLoadingChanged();
}

// MARK: scan workflow

void ProjectStore::reset() {
    scanJob_.supersede();
    setScanState({});
    setScanProgress(std::nullopt);
    // Freeing a model of 100,000 symbols takes a good part of a second: the disposal thread does it.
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
    // disposal thread's reference is the last one and the freeing happens there. The allocator
    // keeps what was freed for the threads that built the model, and the next scan's threads
    // would build its successor beside it: the freed pages go back to the system, and the next
    // scan builds its model only after that. Without a model there is nothing to wait for.
    auto freed = hadModel ? std::make_shared<std::promise<void>>() : nullptr;
    if (freed)
        previousModelFreed_ = freed->get_future().share();
    disposeInBackground([retired = std::move(retired), freed = std::move(freed)]() mutable {
        retired.reset();
        if (!freed)
            return;
        malloc_trim(0);
        freed->set_value();
    });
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

    scanJob_.start(root, config_, baselineIR_, previousModelFreed_);
}

void ProjectStore::cancelScan() { scanJob_.cancel(); }

void ProjectStore::openScanningPreferences() {
    PreferencesManager::setValue(SettingsKey::preferencesSelectedTab, QStringLiteral("scanning"));
    emit settingsWindowRequested();
}

void ProjectStore::finishScan(ScanOutcome outcome) {
    if (std::holds_alternative<ScanOutcome::Stopped>(outcome.result)) {
        setScanState({});
        setScanProgress(std::nullopt);
        return;
    }
    if (auto* failed = std::get_if<ScanOutcome::Failed>(&outcome.result)) {
        // The failed state keeps the last report, including one still waiting for delivery.
        if (failed->undeliveredProgress)
            setScanProgress(std::move(failed->undeliveredProgress));
        setScanState(ScanState::failed(failed->message));
        return;
    }
    auto& success = std::get<ScanOutcome::Success>(outcome.result);
    // Everything of the new model is in place before anyone hears of it.
    ir_ = std::move(success.model);
    sortedSymbols_ = std::move(success.sorted);
    refreshDeltaCounts();
    emit irChanged();
    emit nodePositionsChanged();
    setScanState({ScanState::Kind::ready, {}});
    setScanProgress(std::nullopt);
    if (!selectedSymbolId_ && !allSymbolIdsSorted().empty())
        select(allSymbolIdsSorted().front());
    if (baselineIR_ == success.baseline)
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
    const std::int64_t clamped = LanternmothConfig::clampedMaxDepth(depth);
    if (clamped != config_.maxDepth) {
        config_.maxDepth = clamped;
        refreshDeltaCounts();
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
    // The outcome is applied only while this is the newest choice, and its diff only if the
    // model is still the one shown.
    setBaselineLoading(true);
    baselineComparison_.load(filePath, ir_);
}

void ProjectStore::finishBaselineLoad(BaselineComparison::Loaded loaded) {
    setBaselineLoading(false);
    if (!loaded.baseline) {
        setLastExportError(loaded.failure);
        return;
    }
    baselineIR_ = loaded.baseline;
    refreshDeltaCounts();
    emit baselineIRChanged();
    if (ir_ == loaded.model)
        setDiff(std::move(loaded.diff));
    else
        recomputeDiffIfPossible();
}

void ProjectStore::recomputeDiffIfPossible() {
    setDiff(std::nullopt);
    if (baselineIR_ && ir_)
        baselineComparison_.compare(baselineIR_, ir_);
}

void ProjectStore::finishComparison(BaselineComparison::Compared compared) {
    // A newer model or baseline asks for its own comparison, so this one is the newest only
    // while both are still the ones shown.
    if (compared.baseline == baselineIR_ && compared.model == ir_)
        setDiff(std::move(compared.diff));
}

void ProjectStore::refreshDeltaCounts() {
    setDeltaCounts({});
    if (diffModeEnabled_ && baselineIR_ && ir_ && selectedSymbolId_)
        baselineComparison_.count(*selectedSymbolId_, baselineIR_, ir_, config_.maxDepth);
    else
        baselineComparison_.dropCount();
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
            self->exports_.start(format, destination, model, layout);
    });
}

void ProjectStore::exportGraphTo(GraphExportFormat format, const QString& destination) {
    if (!ir_)
        return;
    exports_.start(format, destination, ir_, sortedSymbols_);
}

} // namespace lanternmoth
