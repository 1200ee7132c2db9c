/*
 * Builds the sidebar's widgets and keeps them in step with the store. User input goes to the
 * store, most of it through deferred(), and the store's change signals come back to the refresh
 * methods, which redraw from its current state. The list's rows take a longer path: requestRows()
 * hands a query to the filter, whose rowsReady signal leads to showRows(), which replaces the rows
 * and restores the selection. The constructor creates the widgets first, then connects the
 * signals, then runs each refresh once, because the refresh methods use the widgets without null
 * checks.
 */
#include "sidebar/SidebarView.h"

#include "widgets/AppStyle.h"
#include "Config/LanternmothConfig.h"
#include "sidebar/DiagnosticCardDelegate.h"
#include "sidebar/DiagnosticListModel.h"
#include "sidebar/DiffSummary.h"
#include "store/ProjectStore.h"
#include "widgets/SecondaryLabel.h"
#include "widgets/SegmentedPicker.h"
#include "widgets/Stepper.h"
#include "sidebar/SymbolListFilter.h"
#include "sidebar/SymbolListModel.h"
#include "sidebar/SymbolListView.h"
#include "sidebar/SymbolRowDelegate.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace lanternmoth {
namespace {

constexpr int padding = 12;
constexpr int controlSpacing = 10;
// In pixels. setDiagnosticsExpanded() stops adding up card heights once it reaches this.
constexpr int diagnosticsMaxHeight = 240;

/// The kind picker's segments; class symbols have none.
const std::vector<std::pair<SymbolKind, QString>> kindSegments{
    {SymbolKind::function, QStringLiteral("Functions")},
    {SymbolKind::component, QStringLiteral("Components")},
    {SymbolKind::method, QStringLiteral("Methods")},
};

// The kind's word doubles as the picker's tag: it marks the current segment and is parsed back
// into a kind when a segment is chosen.
QString kindTag(SymbolKind kind) { return QString::fromUtf8(toWord(kind)); }

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    // A plain frame line is drawn in the widget's foreground colour, so this role makes it fainter
    // than the text.
    line->setForegroundRole(QPalette::Mid);
    return line;
}

/// A button at the platform's small control size.
QPushButton* smallButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFont(textFont(TextStyle::subheadline));
    return button;
}

} // namespace

SidebarView::SidebarView(ProjectStore& store, QWidget* parent)
    : QWidget(parent), store_(store), filter_(new SymbolListFilter(this)), rows_(new SymbolListModel(this)),
      diagnostics_(new DiagnosticListModel(this)) {
    setMinimumWidth(260);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The column's navigation title, in its header.
    auto* title = new QLabel(QStringLiteral("Symbols"), this);
    title->setObjectName(QStringLiteral("sidebarTitle"));
    title->setFont(textFont(TextStyle::headline));
    title->setContentsMargins(padding, padding, padding, 0);
    layout->addWidget(title);
    // Creates the search field, switches and labels that the connections and refresh calls below
    // rely on.
    layout->addWidget(buildControls());
    layout->addWidget(divider(this));

    list_ = new SymbolListView(this);
    list_->setObjectName(QStringLiteral("symbolList"));
    list_->setModel(rows_);
    // The callback reads the selection and impact level from the store at paint time. A change of
    // colour therefore needs only a repaint of the viewport, not new rows.
    auto* rowDelegate = new SymbolRowDelegate(
        [this](const std::string& id, const QColor& primary) {
            return rowColor(id, store_.selectedSymbolId(), store_.impactLevel(id), primary);
        },
        list_);
    list_->setItemDelegate(rowDelegate);
    // Measured once with an empty option and index, so the height cannot depend on any row's
    // content.
    list_->setRowHeight(rowDelegate->sizeHint({}, {}).height());
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(list_, 1);
    layout->addWidget(divider(this));
    layout->addWidget(buildBottomBar());

    connect(filter_, &SymbolListFilter::rowsReady, this, &SidebarView::showRows);
    // Must follow setModel(), which gives the view a new selection model; a connection made
    // earlier would listen to the old one.
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SidebarView::listSelectionChanged);

    connect(&store_, &ProjectStore::searchTextChanged, this, [this] {
        // When the user typed the change, the field already holds this text. Setting it again
        // would move the cursor to the end and clear the undo history in the middle of typing.
        if (search_->text() != store_.searchText())
            search_->setText(store_.searchText());
        requestRows();
    });
    connect(&store_, &ProjectStore::kindFilterChanged, this, [this] {
        refreshKindPicker();
        requestRows();
    });
    connect(&store_, &ProjectStore::irChanged, this, [this] {
        requestRows();
        // Disables the diff checkbox and the baseline button together, since both are children of
        // this row.
        diffRow_->setEnabled(store_.ir() != nullptr);
        refreshDiagnostics();
        refreshCount();
    });
    connect(&store_, &ProjectStore::scanStateChanged, this, &SidebarView::refreshCount);
    connect(&store_, &ProjectStore::selectionChanged, this, [this] {
        refreshSelectionDependents();
        // With the switch on, the rows themselves depend on the selected symbol and must be worked
        // out again; showRows() then restores the selection. With it off the rows stay the same
        // and only the highlighted one moves.
        if (impactedOnly_->isChecked())
            requestRows();
        else
            showStoreSelection();
        // Row colours follow the selection and its impact levels, so rows other than the selected
        // one may need repainting too.
        list_->viewport()->update();
    });
    connect(&store_, &ProjectStore::configChanged, this, &SidebarView::refreshSelectionDependents);
    // setChecked() does not emit clicked, the signal the checkbox writes to the store with, so
    // this update is not sent back.
    connect(&store_, &ProjectStore::diffModeEnabledChanged, this,
            [this] { diffMode_->setChecked(store_.diffModeEnabled()); });
    connect(&store_, &ProjectStore::diffResultChanged, this, &SidebarView::refreshDiff);
    connect(&store_, &ProjectStore::blastRadiusDeltaCountsChanged, this, &SidebarView::refreshDeltas);

    // The connections above report only later changes, so these calls draw the state the store
    // already has.
    diffRow_->setEnabled(store_.ir() != nullptr);
    refreshSelectionDependents();
    refreshDeltas();
    refreshDiff();
    refreshDiagnostics();
    refreshKindPicker();
    refreshCount();
    // Comes after the rowsReady connection because a small model's rows are emitted before this
    // call returns and would otherwise be lost.
    requestRows();
}

QWidget* SidebarView::buildControls() {
    auto* controls = new QWidget(this);
    auto* layout = new QVBoxLayout(controls);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(controlSpacing);

    search_ = new QLineEdit(controls);
    search_->setObjectName(QStringLiteral("searchField"));
    search_->setPlaceholderText(QStringLiteral("Filter symbols\u2026"));
    search_->setClearButtonEnabled(true);
    // Set before textChanged is connected, so the initial text is not written back to the store.
    search_->setText(store_.searchText());
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { store_.setSearchText(text); });
    layout->addWidget(search_);

    impactedOnly_ = new QCheckBox(QStringLiteral("Filter: impacted only"), controls);
    impactedOnly_->setObjectName(QStringLiteral("impactedOnly"));
    // This switch is the view's own state, not the store's: toggling it only asks for new rows,
    // and requestRows() reads it directly.
    connect(impactedOnly_, &QCheckBox::toggled, this, &SidebarView::requestRows);
    layout->addWidget(impactedOnly_);

    depth_ = new Stepper(LanternmothConfig::lowestMaxDepth, LanternmothConfig::highestMaxDepth,
                         QStringLiteral("Max depth: %1"), controls);
    depth_->setObjectName(QStringLiteral("maxDepth"));
    // The depth is captured by value because the write runs after this handler has returned.
    connect(depth_, &Stepper::stepped, this, [this](int depth) { deferred([this, depth] { store_.updateMaxDepth(depth); }); });
    layout->addWidget(depth_);

    diffRow_ = new QWidget(controls);
    diffRow_->setObjectName(QStringLiteral("diffRow"));
    auto* diffLayout = new QHBoxLayout(diffRow_);
    diffLayout->setContentsMargins(0, 0, 0, 0);
    diffLayout->setSpacing(controlSpacing);
    diffMode_ = new QCheckBox(QStringLiteral("Diff mode"), diffRow_);
    diffMode_->setObjectName(QStringLiteral("diffMode"));
    diffMode_->setChecked(store_.diffModeEnabled());
    // Uses clicked rather than toggled, so only the user's action reaches the store and not the
    // setChecked() calls that mirror it.
    connect(diffMode_, &QCheckBox::clicked, this,
            [this](bool on) { deferred([this, on] { store_.setDiffModeEnabled(on); }); });
    QPushButton* loadBaseline = smallButton(QStringLiteral("Load baseline\u2026"), diffRow_);
    connect(loadBaseline, &QPushButton::clicked, &store_, &ProjectStore::chooseBaselineSnapshot);
    // The button stays live while a file loads: choosing another one replaces that choice.
    auto* loading = new SecondaryLabel(TextStyle::caption2, diffRow_);
    loading->setObjectName(QStringLiteral("baselineLoading"));
    loading->setText(QStringLiteral("Loading\u2026"));
    loading->setVisible(store_.baselineLoading());
    // The label is the connection's context, so the connection ends when the label is destroyed.
    connect(&store_, &ProjectStore::baselineLoadingChanged, loading,
            [this, loading] { loading->setVisible(store_.baselineLoading()); });
    diffLayout->addWidget(diffMode_);
    diffLayout->addWidget(loadBaseline);
    diffLayout->addWidget(loading);
    diffLayout->addStretch();
    layout->addWidget(diffRow_);

    diffSummary_ = new SecondaryLabel(TextStyle::caption2, controls);
    diffSummary_->setObjectName(QStringLiteral("diffSummary"));
    layout->addWidget(diffSummary_);

    deltas_ = new QWidget(controls);
    deltas_->setObjectName(QStringLiteral("levelDeltas"));
    // Left empty here; refreshDeltas() fills it and rebuilds it on each change.
    deltasLayout_ = new QHBoxLayout(deltas_);
    deltasLayout_->setContentsMargins(0, 0, 0, 0);
    deltasLayout_->setSpacing(controlSpacing);
    layout->addWidget(deltas_);

    layout->addWidget(buildDiagnostics(controls));

    std::vector<SegmentedPicker::Item> segments;
    for (const auto& [kind, title] : kindSegments)
        segments.push_back({title, kindTag(kind)});
    kindPicker_ = new SegmentedPicker(QStringLiteral("Kind"), std::move(segments), controls);
    kindPicker_->setObjectName(QStringLiteral("kindPicker"));
    // The tag is turned back into a kind at once, and only the store write waits.
    connect(kindPicker_, &SegmentedPicker::tagChosen, this, [this](const QString& tag) {
        const std::optional<SymbolKind> kind = symbolKindFromWord(tag.toStdString());
        deferred([this, kind] { store_.setKindFilter(kind); });
    });
    layout->addWidget(kindPicker_);

    auto* kindRow = new QHBoxLayout;
    QPushButton* allKinds = smallButton(QStringLiteral("All Kinds"), controls);
    allKinds->setObjectName(QStringLiteral("allKinds"));
    // An empty filter means every kind; refreshKindPicker() then leaves no segment marked.
    connect(allKinds, &QPushButton::clicked, this,
            [this] { deferred([this] { store_.setKindFilter(std::nullopt); }); });
    count_ = new SecondaryLabel(TextStyle::caption, controls);
    count_->setObjectName(QStringLiteral("symbolCount"));
    kindRow->addWidget(allKinds);
    kindRow->addStretch();
    kindRow->addWidget(count_);
    layout->addLayout(kindRow);
    return controls;
}

QWidget* SidebarView::buildDiagnostics(QWidget* parent) {
    diagnosticsGroup_ = new QWidget(parent);
    diagnosticsGroup_->setObjectName(QStringLiteral("diagnostics"));
    auto* layout = new QVBoxLayout(diagnosticsGroup_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    diagnosticsToggle_ = new QToolButton(diagnosticsGroup_);
    diagnosticsToggle_->setObjectName(QStringLiteral("diagnosticsToggle"));
    diagnosticsToggle_->setAutoRaise(true);
    diagnosticsToggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // isHidden() tells whether the list itself was hidden. Checking isVisible() instead would also
    // report a collapsed list whenever a parent widget is out of view.
    connect(diagnosticsToggle_, &QToolButton::clicked, this,
            [this] { setDiagnosticsExpanded(diagnosticsList_->isHidden()); });
    layout->addWidget(diagnosticsToggle_);

    // The cards are painted rows of a list, not widgets, so a model with thousands of
    // unresolved imports costs no more than one with three; the list scrolls past a few.
    diagnosticsList_ = new QListView(diagnosticsGroup_);
    diagnosticsList_->setObjectName(QStringLiteral("diagnosticCards"));
    diagnosticsList_->setModel(diagnostics_);
    diagnosticsList_->setItemDelegate(new DiagnosticCardDelegate(diagnosticsList_));
    diagnosticsList_->setSelectionMode(QAbstractItemView::NoSelection);
    diagnosticsList_->setFrameShape(QFrame::NoFrame);
    diagnosticsList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lays the cards out again when the list is resized, as their lines wrap to its width.
    diagnosticsList_->setResizeMode(QListView::Adjust);
    diagnosticsList_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    diagnosticsList_->viewport()->setAutoFillBackground(false);
    layout->addWidget(diagnosticsList_);
    // Needs both the toggle and the list, so it comes after they are created. It also sets the
    // arrow to match the collapsed state.
    setDiagnosticsExpanded(false);
    return diagnosticsGroup_;
}

QWidget* SidebarView::buildBottomBar() {
    auto* bar = new QWidget(this);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(padding, padding, padding, padding);
    auto* select = new QPushButton(QStringLiteral("Select Project\u2026"), bar);
    connect(select, &QPushButton::clicked, &store_, &ProjectStore::chooseProjectFolder);
    layout->addWidget(select);
    layout->addStretch();
    return bar;
}

// Queues `write` on a zero timer, so the control's signal handler returns before the store changes
// and its signals refresh the widgets. With `this` as context, a write still queued when the view
// is destroyed never runs. Callers must capture values, since their locals are gone by then.
void SidebarView::deferred(std::function<void()> write) { QTimer::singleShot(0, this, std::move(write)); }

// Stays false for a small model, whose rows are already shown when requestRows() returns.
bool SidebarView::rowsPending() const { return filter_->pending(); }

// Gathers everything the filter needs into one query, so a worker can use it without reading the
// store or the widgets. The impact levels are copied only while the switch is on, as the rows
// ignore them otherwise.
void SidebarView::requestRows() {
    SymbolListQuery query;
    query.searchText = store_.searchText();
    query.kind = store_.kindFilter();
    query.showOnlyAffected = impactedOnly_->isChecked();
    query.selectedId = store_.selectedSymbolId();
    if (query.showOnlyAffected)
        query.nearLevels = nearImpactLevels(store_.impactLevels());
    filter_->request(store_.ir(), store_.sortedSymbols(), std::move(query));
}

void SidebarView::showRows(const SymbolListRowSet& rows) {
    // Replacing the rows resets the list model, which drops the list's selection, so it has to be
    // put back from the store afterwards.
    rows_->setRows(rows);
    showStoreSelection();
}

// Makes the list's selection match the store's. If the selected symbol is filtered out of the
// rows, the list shows no selection while the store keeps its own.
void SidebarView::showStoreSelection() {
    const auto& selected = store_.selectedSymbolId();
    const std::optional<int> row = selected ? rows_->rowOf(*selected) : std::nullopt;
    // The selection model signals during the calls below. Without this flag listSelectionChanged()
    // would take them for the user's choice and write to the store, or queue another sync after a
    // clear.
    syncingSelection_ = true;
    if (row)
        list_->selectionModel()->setCurrentIndex(rows_->index(*row), QItemSelectionModel::ClearAndSelect);
    else
        list_->selectionModel()->clear();
    syncingSelection_ = false;
}

void SidebarView::listSelectionChanged() {
    if (syncingSelection_)
        return;
    const QModelIndexList chosen = list_->selectionModel()->selectedIndexes();
    if (chosen.isEmpty()) {
        // A click on empty space: the store keeps its selection, and so does the list.
        deferred([this] { showStoreSelection(); });
        return;
    }
    // Copied, because idAt() returns a reference into rows that may be replaced before the
    // deferred write runs.
    const std::string id = rows_->idAt(chosen.front().row());
    deferred([this, id] { store_.select(id); });
}

// Without a selection there is no impact to filter by or depth to explore, so both controls are
// disabled. The switch may stay checked while disabled; the filter ignores it when no symbol is
// selected.
void SidebarView::refreshSelectionDependents() {
    const bool selected = store_.selectedSymbolId().has_value();
    impactedOnly_->setEnabled(selected);
    depth_->setEnabled(selected);
    depth_->setValue(store_.config().maxDepth);
}

void SidebarView::refreshDiff() {
    const auto& diff = store_.diffResult();
    diffSummary_->setVisible(diff.has_value());
    if (diff)
        diffSummary_->setText(diffSummaryText(*diff));
}

void SidebarView::refreshDeltas() {
    // takeAt() hands over the item, and deleting a layout item does not delete its widget, so both
    // are deleted, the widget first because it is reached through the item. The trailing stretch
    // has no widget, and deleting null does nothing.
    while (QLayoutItem* item = deltasLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::vector<ProjectStore::LevelCounts>& counts = store_.blastRadiusDeltaCountsForSelection();
    for (const ProjectStore::LevelCounts& level : counts) {
        auto* label = new SecondaryLabel(TextStyle::caption2, deltas_);
        label->setText(levelDeltaText(level));
        deltasLayout_->addWidget(label);
    }
    // The loop above removed the old stretch as well, so it is added again to keep the labels at
    // the left.
    deltasLayout_->addStretch();
    deltas_->setVisible(!counts.empty());
}

void SidebarView::refreshDiagnostics() {
    const auto& model = store_.ir();
    const bool present = model && !model->diagnostics.empty();
    // Set before any call to setDiagnosticsExpanded(), which measures the rows of this model.
    diagnostics_->setModel(present ? model : nullptr);
    if (!present) {
        diagnosticsGroup_->hide();
        return;
    }
    diagnosticsToggle_->setText(QStringLiteral("Diagnostics (%1)").arg(model->diagnostics.size()));
    if (diagnosticsGroup_->isHidden()) {
        // Each time the group comes into view it starts collapsed.
        setDiagnosticsExpanded(false);
        diagnosticsGroup_->show();
    } else {
        // Keeps the open or collapsed state but runs the measurement again, since the new model
        // may have more or fewer cards.
        setDiagnosticsExpanded(!diagnosticsList_->isHidden());
    }
}

void SidebarView::setDiagnosticsExpanded(bool expanded) {
    diagnosticsToggle_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    diagnosticsList_->setVisible(expanded);
    if (!expanded)
        return;
    // As tall as the cards, up to a limit past which the list scrolls.
    int height = 0;
    QStyleOptionViewItem option;
    // Stops as soon as the limit is reached, so few cards are measured however many there are.
    // Cards of 70 pixels add up to 280 after four rows, which is cut to 240; two such cards give
    // 140.
    for (int row = 0; row < diagnostics_->rowCount() && height < diagnosticsMaxHeight; ++row)
        height += diagnosticsList_->itemDelegate()->sizeHint(option, diagnostics_->index(row)).height();
    diagnosticsList_->setFixedHeight(std::min(height, diagnosticsMaxHeight));
}

void SidebarView::refreshKindPicker() {
    // No segment is marked while no kind filter is set: the list then holds every kind.
    const auto& kind = store_.kindFilter();
    kindPicker_->setCurrentTag(kind ? kindTag(*kind) : QString());
}

// Counts the whole model, not the filtered rows: with 300 symbols and 12 listed it still says 300.
// The label is hidden unless the scan is ready and a model is present.
void SidebarView::refreshCount() {
    const bool shown = store_.scanState().kind == ProjectStore::ScanState::Kind::ready && store_.ir();
    count_->setVisible(shown);
    if (shown)
        count_->setText(QStringLiteral("%1 symbols").arg(store_.ir()->symbols.size()));
}

} // namespace lanternmoth
