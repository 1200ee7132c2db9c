#pragma once
// The column beside the graph: the filter field and switches, the depth stepper, the baseline
// diff with its per-level deltas, the diagnostics, the kind picker, the symbol list and
// "Select Project…". It shows the store's state and changes it only through the store.

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QToolButton;
class QHBoxLayout;

namespace lanternmoth {

class DiagnosticListModel;
class ProjectStore;
class SegmentedPicker;
class Stepper;
class SymbolListFilter;
class SymbolListModel;
class SymbolListView;
struct SymbolListRowSet;

class SidebarView : public QWidget {
    Q_OBJECT
public:
    explicit SidebarView(ProjectStore& store, QWidget* parent = nullptr);

    /// True until the rows for the latest change of the filters are shown.
    bool rowsPending() const;

private:
    QWidget* buildControls();
    QWidget* buildDiagnostics(QWidget* parent);
    QWidget* buildBottomBar();
    /// Runs `write` on the GUI thread after the events already queued there.
    void deferred(std::function<void()> write);

    void requestRows();
    void showRows(const SymbolListRowSet& rows);
    void showStoreSelection();
    void listSelectionChanged();
    void refreshSelectionDependents();
    void refreshDiff();
    void refreshDeltas();
    void refreshDiagnostics();
    void setDiagnosticsExpanded(bool expanded);
    void refreshKindPicker();
    void refreshCount();

    ProjectStore& store_;
    SymbolListFilter* filter_;
    SymbolListModel* rows_;
    DiagnosticListModel* diagnostics_;
    bool syncingSelection_ = false;

    QLineEdit* search_ = nullptr;
    QCheckBox* impactedOnly_ = nullptr;
    Stepper* depth_ = nullptr;
    QWidget* diffRow_ = nullptr;
    QCheckBox* diffMode_ = nullptr;
    QLabel* diffSummary_ = nullptr;
    QWidget* deltas_ = nullptr;
    QHBoxLayout* deltasLayout_ = nullptr;
    QWidget* diagnosticsGroup_ = nullptr;
    QToolButton* diagnosticsToggle_ = nullptr;
    QListView* diagnosticsList_ = nullptr;
    SegmentedPicker* kindPicker_ = nullptr;
    QLabel* count_ = nullptr;
    SymbolListView* list_ = nullptr;
};

} // namespace lanternmoth
