/*
 * Builds the settings window's three pages and keeps their controls and the stored settings in
 * step, in both directions. An action in a bound control is stored at once; the write makes the
 * notifier emit changed with the key, and refresh reads the setting back into its control. A
 * change made elsewhere takes the same path. The pages must exist before the notifier is connected
 * and refreshAll runs, because refresh uses the member pointers that the builders fill. Showing a
 * value must not store it again, so refresh blocks the signals of the tab widget and the slider,
 * whose connected signals also fire on changes made by code.
 */
#include "settings/PreferencesView.h"

#include "widgets/AppStyle.h"
#include "support/BackgroundJobs.h"
#include "support/GuiThread.h"
#include "Cache/ProjectCache.h"
#include "Config/LanternmothConfig.h"
#include "settings/ExcludePatternDelegate.h"
#include "settings/ExcludePatternEditor.h"
#include "settings/ExcludePatternListModel.h"
#include "settings/LanguageSwitches.h"
#include "settings/PreferencesManager.h"
#include "widgets/SecondaryLabel.h"
#include "widgets/SegmentedPicker.h"
#include "widgets/Stepper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace lanternmoth {
namespace {

/// Removing tens of thousands of records takes most of a second: a thread does it, and the
/// button waits, disabled, until it is done. A scan running meanwhile analyses again what it
/// finds gone.
void clearCacheInBackground(QPushButton* button) {
    // The one runner no window owns: closing the settings window must not wait for the
    // clearing, which goes on to its end, so the runner lives until the program ends and joins it.
    static BackgroundJobs jobs;
    // Disabled before the job starts, so that a second click cannot queue another clearing while
    // this one runs.
    button->setEnabled(false);
    // The window deletes itself on close, so the button may be gone before the job ends; a
    // QPointer then reads as null. The worker thread only carries it along.
    jobs.start([button = QPointer<QPushButton>(button)] {
        ProjectCache::clearAll();
        // Widgets may be touched on the GUI thread only, so the button is tested and enabled
        // there. The call goes to qApp, which outlives the window, not to the button.
        postTo(qApp, [button] {
            assertGuiThread();
            if (button)
                button->setEnabled(true);
        });
    });
}

// The title is what the tab bar shows; the tag is what the settings store, so a title can be
// reworded without losing the remembered tab.
struct Tab {
    QString title;
    QString tag;
};
// The position in this list is also the tab's index in the tab widget: the constructor adds the
// pages in this order, and both storing and restoring the selected tab convert through it. A new
// tab must take the same place in both.
const std::vector<Tab> tabList{
    {QStringLiteral("General"), QStringLiteral("general")},
    {QStringLiteral("Scanning"), QStringLiteral("scanning")},
    {QStringLiteral("Appearance"), QStringLiteral("appearance")},
};

// Title shown, then tag stored. The tag travels as the combo box's item data, and refresh finds
// the entry by it, so the order here is free to change.
const std::vector<std::pair<QString, QString>> exportFormats{
    {QStringLiteral("JSON"), QStringLiteral("json")},
    {QStringLiteral("DOT"), QStringLiteral("dot")},
    {QStringLiteral("SVG"), QStringLiteral("svg")},
    {QStringLiteral("PNG"), QStringLiteral("png")},
};

/// The slider works in thousandths over the opacity range.
constexpr int opacitySteps = 1000;

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(textFont(TextStyle::headline));
    return label;
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QString cacheLocationText() {
    const auto root = ProjectCache::cacheRootURL();
    return root ? QString::fromStdString(root->string()) : QStringLiteral("Unavailable");
}

} // namespace

// With limits of 1 and 12, a setting that is not a whole number reads as 0 and comes out as 1, and
// a stored 40 comes out as 12.
std::int64_t clampedDepth(std::int64_t depth) { return LanternmothConfig::clampedMaxDepth(depth); }

QString edgeOpacityLabel(double opacity) { return QString::asprintf("Edge opacity: %.2f", opacity); }

// Qt::Window makes this a window of its own even when it has a parent, which then still owns it.
PreferencesView::PreferencesView(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Settings"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    tabs_ = new QTabWidget(this);
    // addTab makes the tab widget the owner of each page, which is why the builders create them
    // without a parent.
    tabs_->addTab(buildGeneralTab(), tabList[0].title);
    tabs_->addTab(buildScanningTab(), tabList[1].title);
    tabs_->addTab(buildAppearanceTab(), tabList[2].title);
    layout->addWidget(tabs_);
    setFixedSize(560, 420);

    // Connected only after the pages are in: adding the first one moves the current index from -1
    // to 0 and emits currentChanged, which would overwrite the remembered tab with "general".
    connect(tabs_, &QTabWidget::currentChanged, this, [](int index) {
        PreferencesManager::setValue(SettingsKey::preferencesSelectedTab, tabList[static_cast<std::size_t>(index)].tag);
    });
    connect(&PreferencesManager::notifier(), &SettingsNotifier::changed, this, &PreferencesView::refresh);
    // The notifier reports changes only, so the values already stored have to be fetched once
    // here.
    refreshAll();
}

// Creates the controls without their values; those come from refreshAll at the end of the
// constructor.
QWidget* PreferencesView::buildGeneralTab() {
    auto* tab = new QWidget;
    auto* form = new QFormLayout(tab);

    depth_ = new Stepper(LanternmothConfig::lowestMaxDepth, LanternmothConfig::highestMaxDepth,
                         QStringLiteral("Default max depth: %1"), tab);
    depth_->setObjectName(QStringLiteral("defaultMaxDepth"));
    connect(depth_, &Stepper::stepped, this,
            [](int depth) { PreferencesManager::setValue(SettingsKey::defaultMaxDepth, depth); });
    form->addRow(depth_);

    exportFormat_ = new QComboBox(tab);
    exportFormat_->setObjectName(QStringLiteral("defaultExportFormat"));
    for (const auto& [title, tag] : exportFormats)
        exportFormat_->addItem(title, tag);
    // activated fires when a person picks an entry, not on setCurrentIndex, so refresh can set the
    // box without a signal blocker.
    connect(exportFormat_, &QComboBox::activated, this, [this](int index) {
        PreferencesManager::setValue(SettingsKey::defaultExportFormat, exportFormat_->itemData(index));
    });
    form->addRow(QStringLiteral("Default export format"), exportFormat_);

    showOnboarding_ = new QCheckBox(QStringLiteral("Show onboarding on launch"), tab);
    showOnboarding_->setObjectName(QStringLiteral("showOnboardingOnLaunch"));
    // clicked, unlike toggled, stays silent when refresh calls setChecked, so showing the setting
    // does not write it back.
    connect(showOnboarding_, &QCheckBox::clicked, this,
            [](bool on) { PreferencesManager::setValue(SettingsKey::showOnboardingOnLaunch, on); });
    form->addRow(showOnboarding_);
    return tab;
}

// Stacks the exclude patterns, the language switches and the cache row. The exclude list takes the
// spare height, being the only item added to the page's layout with a stretch factor.
QWidget* PreferencesView::buildScanningTab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    layout->setSpacing(12);
    layout->addWidget(heading(QStringLiteral("Global exclude patterns"), tab));

    auto* addRow = new QHBoxLayout;
    newExclude_ = new QLineEdit(tab);
    newExclude_->setObjectName(QStringLiteral("newExclude"));
    newExclude_->setPlaceholderText(QStringLiteral("Add pattern (e.g. **/dist/**)"));
    addExclude_ = new QPushButton(QStringLiteral("Add"), tab);
    addExclude_->setObjectName(QStringLiteral("addExclude"));
    // The field starts empty and textChanged fires only on a change, so the button's first state
    // is set by hand.
    addExclude_->setEnabled(false);
    // Text that trims to nothing, such as three spaces, leaves the button disabled.
    connect(newExclude_, &QLineEdit::textChanged, this, [this](const QString& text) {
        addExclude_->setEnabled(!ExcludePatternEditor::trimmed(text).isEmpty());
    });
    connect(addExclude_, &QPushButton::clicked, this, &PreferencesView::addExclude);
    addRow->addWidget(newExclude_, 1);
    addRow->addWidget(addExclude_);
    layout->addLayout(addRow);

    // A view does not take ownership of its model, so the window is made the parent.
    excludeModel_ = new ExcludePatternListModel(this);
    excludeList_ = new QListView(tab);
    excludeList_->setObjectName(QStringLiteral("excludePatterns"));
    excludeList_->setModel(excludeModel_);
    // Every row is as tall as the first, so a list of any length lays out at once.
    excludeList_->setUniformItemSizes(true);
    // Cutting in the middle keeps both ends of a long pattern readable.
    excludeList_->setTextElideMode(Qt::ElideMiddle);
    excludeList_->setSelectionMode(QAbstractItemView::SingleSelection);
    // setItemDelegate takes no ownership either; the list deletes the delegate as its parent.
    auto* rows = new ExcludePatternDelegate(excludeList_);
    excludeList_->setItemDelegate(rows);
    connect(rows, &ExcludePatternDelegate::removeRequested, this,
            [this](const QModelIndex& index) { removeExcludeLater(index); });
    // Qt::WidgetShortcut limits the key to the list having the focus itself, so Delete in the
    // pattern field still deletes a character.
    auto* removeKey = new QShortcut(QKeySequence::Delete, excludeList_, nullptr, nullptr, Qt::WidgetShortcut);
    connect(removeKey, &QShortcut::activated, this, [this] { removeExcludeLater(excludeList_->currentIndex()); });
    layout->addWidget(excludeList_, 1);

    layout->addWidget(divider(tab));
    layout->addWidget(heading(QStringLiteral("Enabled languages"), tab));
    auto* languages = new QVBoxLayout;
    languages->setSpacing(8);
    // The boxes are appended in the order of LanguageSwitches::all(), and refreshLanguages pairs
    // box and language by index alone; skipping an entry here would shift every later pair.
    for (const LanguageSwitches::Switch& language : LanguageSwitches::all()) {
        auto* toggle = new QCheckBox(language.name, tab);
        toggle->setObjectName(QString::fromStdString(language.id));
        connect(toggle, &QCheckBox::clicked, this, [id = language.id](bool on) { LanguageSwitches::setOn(id, on); });
        languages->addWidget(toggle);
        languages_.push_back(toggle);
    }
    layout->addLayout(languages);

    layout->addWidget(divider(tab));
    auto* cacheRow = new QHBoxLayout;
    auto* cacheText = new QVBoxLayout;
    cacheText->setSpacing(4);
    cacheText->addWidget(heading(QStringLiteral("Cache location"), tab));
    // Asking for the location creates the cache folder, so showing the window is enough.
    auto* location = new SecondaryLabel(TextStyle::caption, tab);
    location->setObjectName(QStringLiteral("cacheLocation"));
    // Read once, while the page is built; no setting key refreshes this text.
    location->setText(cacheLocationText());
    location->setTextInteractionFlags(Qt::TextSelectableByMouse);
    cacheText->addWidget(location);
    cacheRow->addLayout(cacheText, 1);
    auto* clear = new QPushButton(QStringLiteral("Clear Cache"), tab);
    clear->setObjectName(QStringLiteral("clearCache"));
    connect(clear, &QPushButton::clicked, this, [clear] { clearCacheInBackground(clear); });
    cacheRow->addWidget(clear);
    layout->addLayout(cacheRow);
    return tab;
}

QWidget* PreferencesView::buildAppearanceTab() {
    auto* tab = new QWidget;
    auto* form = new QFormLayout(tab);

    nodeSize_ = new SegmentedPicker(QString(),
                                    {{QStringLiteral("Small"), QStringLiteral("small")},
                                     {QStringLiteral("Medium"), QStringLiteral("medium")},
                                     {QStringLiteral("Large"), QStringLiteral("large")}},
                                    tab);
    nodeSize_->setObjectName(QStringLiteral("graphNodeSize"));
    connect(nodeSize_, &SegmentedPicker::tagChosen, this,
            [](const QString& tag) { PreferencesManager::setValue(SettingsKey::graphNodeSize, tag); });
    form->addRow(QStringLiteral("Graph node size"), nodeSize_);

    auto* opacity = new QWidget(tab);
    auto* opacityLayout = new QVBoxLayout(opacity);
    opacityLayout->setContentsMargins(0, 0, 0, 0);
    opacityLayout->setSpacing(8);
    opacityLabel_ = new QLabel(opacity);
    opacityLabel_->setObjectName(QStringLiteral("edgeOpacityLabel"));
    opacity_ = new QSlider(Qt::Horizontal, opacity);
    opacity_->setObjectName(QStringLiteral("edgeOpacity"));
    // The range becomes 300 to 1000. It is set before valueChanged is connected: a new slider
    // stands at 0, so setRange moves it to 300, and a connected handler would store 0.3 over the
    // user's opacity.
    opacity_->setRange(static_cast<int>(std::lround(PreferencesManager::lowestEdgeOpacity * opacitySteps)),
                       static_cast<int>(std::lround(PreferencesManager::highestEdgeOpacity * opacitySteps)));
    // A slider at 550 stores 0.55. Every move is stored, by mouse or by keyboard, and the label
    // follows through the notifier and refresh, not from here.
    connect(opacity_, &QSlider::valueChanged, this, [](int value) {
        PreferencesManager::setValue(SettingsKey::edgeOpacity, static_cast<double>(value) / opacitySteps);
    });
    opacityLayout->addWidget(opacityLabel_);
    opacityLayout->addWidget(opacity_);
    form->addRow(opacity);

    colorScheme_ = new SegmentedPicker(QString(),
                                       {{QStringLiteral("System"), QStringLiteral("system")},
                                        {QStringLiteral("Light"), QStringLiteral("light")},
                                        {QStringLiteral("Dark"), QStringLiteral("dark")}},
                                       tab);
    colorScheme_->setObjectName(QStringLiteral("colorScheme"));
    connect(colorScheme_, &SegmentedPicker::tagChosen, this,
            [](const QString& tag) { PreferencesManager::setValue(SettingsKey::colorScheme, tag); });
    form->addRow(QStringLiteral("Color scheme"), colorScheme_);
    return tab;
}

// The field is emptied only when add reports success, so a refused text stays there to be edited.
// Clearing it fires textChanged, which disables the Add button again.
void PreferencesView::addExclude() {
    if (ExcludePatternEditor::add(newExclude_->text()))
        newExclude_->clear();
}

// Lists the keys refresh has a branch for. A new control needs its key in both places: without it
// here, the control would stay unset until the setting first changes.
void PreferencesView::refreshAll() {
    for (const QString* key : {&SettingsKey::preferencesSelectedTab, &SettingsKey::defaultMaxDepth,
                               &SettingsKey::defaultExportFormat, &SettingsKey::showOnboardingOnLaunch,
                               &SettingsKey::globalExcludePatternsJSON, &SettingsKey::enabledLanguageIdsJSON,
                               &SettingsKey::graphNodeSize, &SettingsKey::edgeOpacity, &SettingsKey::colorScheme})
        refresh(*key);
}

// Runs for every announced key, including those without a control here, such as recentProjects;
// these match no branch and are ignored.
void PreferencesView::refresh(const QString& key) {
    if (key == SettingsKey::preferencesSelectedTab) {
        const QString tag = PreferencesManager::text(key);
        const auto it = std::find_if(tabList.begin(), tabList.end(), [&](const Tab& tab) { return tab.tag == tag; });
        // Without the blocker, an unknown tag would not only show the first tab but also store
        // "general" in its place.
        const QSignalBlocker blocker(tabs_);
        tabs_->setCurrentIndex(it == tabList.end() ? 0 : static_cast<int>(it - tabList.begin()));
    } else if (key == SettingsKey::defaultMaxDepth) {
        depth_->setValue(clampedDepth(PreferencesManager::defaultMaxDepth()));
    } else if (key == SettingsKey::defaultExportFormat) {
        // findData gives -1 for a tag no entry has, and the box then shows no selection; the
        // stored text is left alone.
        exportFormat_->setCurrentIndex(exportFormat_->findData(PreferencesManager::text(key)));
    } else if (key == SettingsKey::showOnboardingOnLaunch) {
        showOnboarding_->setChecked(PreferencesManager::flag(key, true));
    } else if (key == SettingsKey::globalExcludePatternsJSON) {
        refreshExcludeList();
    } else if (key == SettingsKey::enabledLanguageIdsJSON) {
        refreshLanguages();
    } else if (key == SettingsKey::graphNodeSize) {
        nodeSize_->setCurrentTag(PreferencesManager::text(key));
    } else if (key == SettingsKey::edgeOpacity) {
        // The label gets the unclamped value: a stored 0.1 reads "Edge opacity: 0.10" while the
        // slider stands at its lowest, 0.30.
        const double stored = PreferencesManager::storedEdgeOpacity();
        opacityLabel_->setText(edgeOpacityLabel(stored));
        // The slider pins 100 to 300 in that case, and its valueChanged would write 0.3 over the
        // stored 0.1; merely opening the window would change the setting.
        const QSignalBlocker blocker(opacity_);
        opacity_->setValue(static_cast<int>(std::lround(stored * opacitySteps)));
    } else if (key == SettingsKey::colorScheme) {
        colorScheme_->setCurrentTag(PreferencesManager::text(key));
    }
}

void PreferencesView::refreshExcludeList() {
    // A reset would take the list back to its top; the place a person scrolled to stays.
    const int scrolled = excludeList_->verticalScrollBar()->value();
    excludeModel_->setPatterns(ExcludePatternEditor::patterns());
    // Has to follow setPatterns, whose reset is what moves the list. A position beyond the scroll
    // bar's range is pinned to it.
    excludeList_->verticalScrollBar()->setValue(scrolled);
}

// An invalid index is what the Delete key passes when the list has no current row. The pattern's
// text is read at once, not its row number, because the rows may have changed by the time the
// queued call runs. With this window as its context, the call is dropped if the window is
// destroyed first.
void PreferencesView::removeExcludeLater(const QModelIndex& index) {
    if (!index.isValid())
        return;
    // Later, not now: the list is still handling the click or key that asked, and the removal
    // replaces its rows.
    QMetaObject::invokeMethod(
        this, [pattern = excludeModel_->patternAt(index.row())] { ExcludePatternEditor::remove(pattern); },
        Qt::QueuedConnection);
}

void PreferencesView::refreshLanguages() {
    const auto& switches = LanguageSwitches::all();
    for (std::size_t i = 0; i < switches.size(); ++i) {
        // Set first, because the next statement reads the box back. A box that is off stays
        // enabled, so when the only language left on is locked, switching on a second one frees it
        // again.
        languages_[i]->setChecked(LanguageSwitches::isOn(switches[i].id));
        // The last language on stays on: with none, every language would be scanned.
        languages_[i]->setEnabled(!languages_[i]->isChecked() || LanguageSwitches::canTurnOff(switches[i].id));
    }
}

} // namespace lanternmoth
