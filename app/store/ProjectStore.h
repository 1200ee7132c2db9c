#pragma once
// The application's single state object: the current and baseline models, the scan workflow,
// the selection and everything the main window shows. Lives on the GUI thread; the scan, the
// baseline comparison and the exports are workflows it owns, which run on threads of their own
// and hand back their results on the GUI thread only while they are still current.

#include "Config/LanternmothConfig.h"
#include "Diff/ProjectDiff.h"
#include "ImpactEngine.h"
#include "ImpactGraph.h"
#include "ScanProgress.h"
#include "SymbolScanner.h"
#include "exports/GraphExportFormat.h"
#include "modeldata/NodeLayout.h"
#include "modeldata/SortedSymbols.h"
#include "store/BaselineComparison.h"
#include "store/ExportJobs.h"
#include "store/ScanJob.h"
#include "store/StoreDialogs.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace lanternmoth {

class ProjectStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool baselineLoading READ baselineLoading NOTIFY baselineLoadingChanged)
public:
    struct ScanState {
        enum class Kind { idle, indexing, ready, failed };
        Kind kind = Kind::idle;
        /// The failure's message, for `failed`.
        QString message;

        bool operator==(const ScanState&) const = default;
        static ScanState failed(QString message) { return {Kind::failed, std::move(message)}; }
    };

    /// `resourceDir` holds the bundled "SampleProject" (the program's folder in the application).
    explicit ProjectStore(QString resourceDir, QObject* parent = nullptr);
    ~ProjectStore() override;

    /// The dialogs the store asks through; the store does not own them. Without any, every
    /// choice counts as cancelled and a large project is scanned without asking.
    void setDialogs(StoreDialogs* dialogs) { dialogs_ = dialogs; }

    // Observable state; each has a change signal below, emitted only on a real change.
    const ScanState& scanState() const { return scanState_; }
    /// Shared so that exports and background work can keep the model they started with.
    const std::shared_ptr<const ProjectIR>& ir() const { return ir_; }
    const std::optional<ScanProgress>& scanProgress() const { return scanProgress_; }
    const std::optional<QString>& lastExportError() const { return lastExportError_; }
    const std::shared_ptr<const ProjectIR>& baselineIR() const { return baselineIR_; }
    const std::optional<ProjectDiffResult>& diffResult() const { return diffResult_; }
    bool diffModeEnabled() const { return diffModeEnabled_; }
    const std::unordered_set<ProjectDiffResult::Edge>& diffAddedEdges() const { return diffAddedEdges_; }
    /// Standardized folder paths, newest first.
    const QStringList& recentProjects() const { return recentProjects_; }
    const QString& searchText() const { return searchText_; }
    const std::optional<SymbolKind>& kindFilter() const { return kindFilter_; }
    const LanternmothConfig& config() const { return config_; }
    bool showOnboardingOverlay() const { return showOnboardingOverlay_; }
    const std::optional<std::string>& selectedSymbolId() const { return selectedSymbolId_; }
    const ImpactLevels& impactLevels() const { return impactLevels_; }
    const std::set<std::string>& downstreamContext() const { return downstreamContext_; }
    /// The normalised layout of the model, made from the sorted symbols, which hold it.
    NodePositions nodePositions() const;
    const std::set<std::string>& collapsedNodes() const { return collapsedNodes_; }
    const std::vector<std::string>& allSymbolIdsSorted() const { return sortedSymbols_->ids; }
    /// The model's symbols in id order; never null, empty without a model.
    const std::shared_ptr<const SortedSymbols>& sortedSymbols() const { return sortedSymbols_; }
    /// True while at least one export is being built or written.
    bool exportInProgress() const { return exports_.inProgress(); }
    /// True from a baseline choice until its outcome is applied (a newer choice restarts it).
    bool baselineLoading() const { return baselineLoading_; }
    /// The threads the baseline's loads, diffs and counts run on, for a test to hold them.
    BackgroundJobs& comparisonJobs() { return baselineComparison_.jobs(); }

    // Fields the views write directly.
    void setSearchText(const QString& text);
    void setKindFilter(std::optional<SymbolKind> kind);
    void setDiffModeEnabled(bool enabled);
    void clearLastExportError();

    // Scan workflow.
    void reset();
    void scan(const QString& rootPath);
    void cancelScan();
    void performFirstLaunchIfNeeded();
    void presentOnboarding();
    void completeOnboarding();

    // Selection and filtering.
    /// Applied after the events already queued on the GUI thread.
    void select(const std::string& symbolId);
    void clearSelection();
    void updateMaxDepth(std::int64_t depth);
    std::optional<std::int64_t> impactLevel(const std::string& symbolId) const;
    void toggleCollapsedSelected();
    /// The sorted ids that pass the kind filter and contain the trimmed search text.
    std::vector<std::string> filteredSymbolIds() const;

    // Folders, baseline and export.
    void chooseProjectFolder();
    void refreshRecents();
    void clearRecents();
    void chooseBaselineSnapshot();
    /// Loads a baseline file without asking (what the baseline dialog's answer does). Of two
    /// loads, the later one stands; the earlier one's model and error are never applied.
    void loadBaseline(const QString& filePath);
    using LevelCounts = BaselineComparison::LevelCounts;
    /// In diff mode, the per-level deltas of the selection's blast radius against the baseline.
    /// They are counted in the background: empty until the counts for the current selection,
    /// depth, model and baseline arrive, never those of an earlier one.
    const std::vector<LevelCounts>& blastRadiusDeltaCountsForSelection() const { return deltaCounts_; }
    void exportGraph(GraphExportFormat format);
    /// Writes an export to `destination` without asking (what the save dialog's answer does).
    /// The error state is the newest export's; of two exports to one file, the later one's
    /// bytes stand.
    void exportGraphTo(GraphExportFormat format, const QString& destination);

    /// The first local, absolute path among dropped URLs, standardized; nothing without one.
    static std::optional<QString> extractFirstFileURL(const QList<QUrl>& urls);

signals:
    void scanStateChanged();
    void irChanged();
    void scanProgressChanged();
    void lastExportErrorChanged();
    void baselineIRChanged();
    void diffResultChanged();
    void diffModeEnabledChanged();
    void recentProjectsChanged();
    void searchTextChanged();
    void kindFilterChanged();
    void configChanged();
    void showOnboardingOverlayChanged();
    void selectionChanged();
    void nodePositionsChanged();
    void collapsedNodesChanged();
    void exportInProgressChanged();
    void baselineLoadingChanged();
    void blastRadiusDeltaCountsChanged();
    /// "Exclude More…" was chosen: the settings window should open (on its stored tab).
    void settingsWindowRequested();

private:
    void addRecentIfAppropriate(const QString& rootPath);
    /// Diffs the model against the baseline in the background; no diff is shown meanwhile.
    void recomputeDiffIfPossible();
    void finishComparison(BaselineComparison::Compared compared);
    /// Counts the selection's per-level deltas anew in the background; none are shown meanwhile.
    void refreshDeltaCounts();
    void applySelection(const std::string& symbolId);
    void finishScan(ScanOutcome outcome);
    void openScanningPreferences();
    void finishBaselineLoad(BaselineComparison::Loaded loaded);

    void setScanState(ScanState state);
    void setScanProgress(std::optional<ScanProgress> progress);
    void setLastExportError(std::optional<QString> message);
    void setRecentProjects(QStringList recents);
    void setDiff(std::optional<ModelDiff> diff);
    void setDeltaCounts(std::vector<LevelCounts> counts);
    void setSelection(std::optional<std::string> id, ImpactLevels levels, std::set<std::string> downstream);
    void setBaselineLoading(bool loading);

    const QString resourceDir_;
    const SymbolScanner scanner_;
    StoreDialogs* dialogs_ = nullptr;

    ScanState scanState_;
    std::shared_ptr<const ProjectIR> ir_;
    std::optional<ScanProgress> scanProgress_;
    std::optional<QString> lastExportError_;
    std::shared_ptr<const ProjectIR> baselineIR_;
    std::optional<ProjectDiffResult> diffResult_;
    bool diffModeEnabled_ = false;
    std::unordered_set<ProjectDiffResult::Edge> diffAddedEdges_;
    std::vector<LevelCounts> deltaCounts_;
    QStringList recentProjects_;
    QString searchText_;
    std::optional<SymbolKind> kindFilter_;
    LanternmothConfig config_ = LanternmothConfig::defaultConfig();
    bool showOnboardingOverlay_ = false;
    std::optional<std::string> selectedSymbolId_;
    ImpactLevels impactLevels_;
    std::set<std::string> downstreamContext_;
    std::set<std::string> collapsedNodes_;
    std::shared_ptr<const SortedSymbols> sortedSymbols_;
    /// Ready once the disposal thread has freed the last model a reset let go of.
    std::shared_future<void> previousModelFreed_;

    bool didAttemptFirstLaunch_ = false;
    bool baselineLoading_ = false;
    // The workflows come last: each joins its threads when it goes, before anything above. The
    // scan goes first, so it is cancelled before the store waits for the others.
    BaselineComparison baselineComparison_;
    ExportJobs exports_;
    /// Holds the current scan task.
    ScanJob scanJob_;
};

} // namespace lanternmoth
