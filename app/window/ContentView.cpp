/*
 * Assembles the main window: a sidebar beside a detail area, where the graph is the background and
 * the drop card, progress panel and failure panel lie over it. The store holds the state; its
 * change signals lead to methods here that read it again and show, hide or enable widgets, and
 * user actions go back as calls on the store. Since signals report just changes, the constructor
 * also calls those methods once for the starting state. Keyboard focus is steered throughout so
 * that it returns to the graph when a layer that held it goes away.
 */
#include "window/ContentView.h"

#include "window/DropOverlayView.h"
#include "exports/GraphExportFormat.h"
#include "graph/ImpactGraphView.h"
#include "window/LayeredArea.h"
#include "window/OnboardingView.h"
#include "settings/PreferencesManager.h"
#include "store/ProjectStore.h"
#include "window/ScanFailurePanel.h"
#include "window/ScanProgressPanel.h"
#include "sidebar/SidebarView.h"
#include "window/WindowDialogs.h"
#include "window/WindowShortcutPriority.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace lanternmoth {
namespace {

// One local file among the URLs is enough; text or web links alone are turned down.
bool carriesLocalFile(const QMimeData* mime) {
    if (!mime || !mime->hasUrls())
        return false;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            return true;
    return false;
}

/// Whether this display gives OpenGL contexts; the graph draws with OpenGL and a widget that
/// cannot get one takes the whole window down with it.
bool openGLAvailable() {
    QOpenGLContext context;
    if (!context.create())
        return false;
    QOffscreenSurface surface;
    // The surface takes the format the context really got, since makeCurrent needs the two to be
    // compatible.
    surface.setFormat(context.format());
    surface.create();
    // A context can be created and still fail to become current, so the test goes that far.
    return surface.isValid() && context.makeCurrent(&surface);
}

/// The impact graph, or where there is no OpenGL a notice saying so; the rest of the window
/// (the list, the exports) works either way.
QWidget* makeGraphArea(ProjectStore& store, QWidget* parent) {
    if (openGLAvailable())
        return new ImpactGraphView(store, parent);
    auto* notice = new QLabel(QStringLiteral("The graph needs OpenGL, which this display does not offer."), parent);
    notice->setAlignment(Qt::AlignCenter);
    notice->setAutoFillBackground(true);
    notice->setBackgroundRole(QPalette::Base);
    return notice;
}

} // namespace

// Keeps a reference to the store, which has to outlive the window because the destructor still
// calls it. The application's palette is copied here as the one to return to when neither of our
// own schemes is set.
ContentView::ContentView(ProjectStore& store, QWidget* parent)
    : QMainWindow(parent), store_(store), dialogs_(std::make_unique<WindowDialogs>(this)),
      systemPalette_(QApplication::palette()) {
    setWindowTitle(QStringLiteral("Lanternmoth"));
    setAcceptDrops(true);
    store_.setDialogs(dialogs_.get());

    auto* root = new QWidget(this);
    auto* rootLayout = new QVBoxLayout(root);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, root);
    split->setChildrenCollapsible(false);
    split->addWidget(new SidebarView(store_, split));

    auto* detail = new LayeredArea(split);
    graphArea_ = makeGraphArea(store_, detail);
    detail->setBackground(graphArea_);
    dropCard_ = new DropOverlayView(store_, detail);
    // Removing the focused chip leaves the focus without its widget, so the graph takes it and its
    // keys go on working.
    connect(dropCard_, &DropOverlayView::focusedChipRemoved, this,
            [this] { graphArea_->setFocus(Qt::OtherFocusReason); });
    progressPanel_ = new ScanProgressPanel(store_, detail);
    failurePanel_ = new ScanFailurePanel(store_, detail);
    for (QWidget* layer : {static_cast<QWidget*>(dropCard_), static_cast<QWidget*>(progressPanel_),
                           static_cast<QWidget*>(failurePanel_)}) {
        detail->addOverlay(layer);
        returnFocusWhenHidden(layer);
    }
    detail_ = detail;
    split->addWidget(detail);
    // The stretch goes to index 1, the detail area, so the sidebar keeps its width when the window
    // grows.
    split->setStretchFactor(1, 1);
    split->setSizes({360, 920}); // room for a typical "path/file.py:name:kind" id
    rootLayout->addWidget(split);
    setCentralWidget(root);

    buildToolbar();
    new WindowShortcutPriority(this);

    auto* exporting = new QProgressBar(this);
    // An empty range makes the bar a busy indicator, with no percentage to report.
    exporting->setRange(0, 0);
    exporting->setMaximumWidth(120);
    statusBar()->addPermanentWidget(exporting);
    exporting->hide();
    connect(&store_, &ProjectStore::exportInProgressChanged, this, [this, exporting] {
        exporting->setVisible(store_.exportInProgress());
        if (store_.exportInProgress())
            statusBar()->showMessage(QStringLiteral("Exporting\u2026"));
        else
            statusBar()->clearMessage();
    });

    connect(&store_, &ProjectStore::scanStateChanged, this, &ContentView::showScanStateLayer);
    connect(&store_, &ProjectStore::lastExportErrorChanged, this, &ContentView::showExportError);
    connect(&PreferencesManager::notifier(), &SettingsNotifier::changed, this, [this](const QString& key) {
        if (key == SettingsKey::colorScheme)
            applyColorScheme();
    });
    applyColorScheme();
    showScanStateLayer();
    setOnboardingOverlay(new OnboardingView([this] { store_.completeOnboarding(); }));
    resize(1280, 800);
}

// Takes back the pointer given in the constructor, as dialogs_ is freed with the window and the
// store lives on.
ContentView::~ContentView() { store_.setDialogs(nullptr); }

void ContentView::buildToolbar() {
    QToolBar* toolbar = addToolBar(QStringLiteral("Toolbar"));
    toolbar->setMovable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    openProject_ = new QAction(QStringLiteral("Open Project\u2026"), this);
    openProject_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(openProject_, &QAction::triggered, &store_, &ProjectStore::chooseProjectFolder);
    toolbar->addAction(openProject_);

    auto* menu = new QMenu(this);
    for (GraphExportFormat format : GraphExportFormats::all) {
        QAction* item = menu->addAction(GraphExportFormats::displayName(format));
        connect(item, &QAction::triggered, this, [this, format] { store_.exportGraph(format); });
    }
    exportButton_ = new QToolButton(toolbar);
    exportButton_->setText(QStringLiteral("Export"));
    exportButton_->setToolTip(QStringLiteral("Export (Ctrl+E)"));
    exportButton_->setMenu(menu);
    exportButton_->setPopupMode(QToolButton::InstantPopup);
    toolbar->addWidget(exportButton_);

    // The shortcut sits on an action of the window itself, which appears in no menu or toolbar;
    // the tool button just names it in its tooltip.
    auto* exportShortcut = new QAction(this);
    exportShortcut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    connect(exportShortcut, &QAction::triggered, this, [this] {
        // This action stays enabled when the button is not, so without the test the shortcut would
        // open the menu with no model to export.
        if (exportButton_->isEnabled())
            exportButton_->showMenu();
    });
    addAction(exportShortcut);

    const auto updateEnabled = [this] { exportButton_->setEnabled(store_.ir() != nullptr); };
    connect(&store_, &ProjectStore::irChanged, this, updateEnabled);
    // Sets the starting state, since irChanged tells of later changes alone.
    updateEnabled();
}

// Child widgets inherit the palette set on the window, so one call recolours them.
void ContentView::applyColorScheme() {
    setPalette(paletteForScheme(PreferencesManager::text(SettingsKey::colorScheme), systemPalette_));
}

void ContentView::showScanStateLayer() {
    using Kind = ProjectStore::ScanState::Kind;
    const Kind kind = store_.scanState().kind;
    // At most one of the three layers is visible, and for any other kind of state all are hidden
    // and the graph lies bare. Hiding a layer that holds the focus runs eventFilter, which gives
    // it to the graph; after a failed scan the step below then finds it there and moves it on to
    // the failure panel.
    dropCard_->setVisible(kind == Kind::idle);
    progressPanel_->setVisible(kind == Kind::indexing);
    failurePanel_->setVisible(kind == Kind::failed);
    detail_->relayout();
    // The graph takes Tab for its blast-radius levels, so from there a keyboard could never
    // reach "Reset"; the focus goes to it, unless the user is busy elsewhere (the sidebar).
    if (kind == Kind::failed) {
        QWidget* focus = focusWidget();
        // Having no focus widget counts as free to take, and so does the graph or anything inside
        // it.
        if (!focus || focus == graphArea_ || graphArea_->isAncestorOf(focus))
            failurePanel_->focusReset();
    }
}

// Keeps one alert in step with the store's error: a new error opens it, a further one changes its
// text, and a cleared one closes it.
void ContentView::showExportError() {
    const auto& error = store_.lastExportError();
    if (!error) {
        if (exportAlert_)
            exportAlert_->close();
        return;
    }
    if (exportAlert_) {
        // A second failure while the alert is open replaces the message instead of stacking
        // another box.
        exportAlert_->setText(*error);
        return;
    }
    auto* alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Export failed"), *error, QMessageBox::NoButton,
                                  this);
    // Shows the message literally, so a "<" in it is not taken for markup.
    alert->setTextFormat(Qt::PlainText);
    alert->addButton(QStringLiteral("OK"), QMessageBox::RejectRole);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // However the alert is dismissed, the store's error is cleared with it, so the two do not
    // disagree.
    connect(alert, &QMessageBox::finished, this, [this] { store_.clearLastExportError(); });
    exportAlert_ = alert;
    // open() returns at once, unlike exec(), so the store's signal handler is not held up while
    // the alert waits.
    alert->open();
}

void ContentView::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Runs from the event loop, after this show event has been dealt with. Each further show
    // queues another call, so the store's method has to bear being repeated.
    QTimer::singleShot(0, &store_, &ProjectStore::performFirstLaunchIfNeeded);
}

void ContentView::setDropTargeted(bool targeted) {
    dropTargeted_ = targeted;
    dropCard_->setTargeted(targeted);
}

void ContentView::dragEnterEvent(QDragEnterEvent* event) {
    if (!carriesLocalFile(event->mimeData()))
        return;
    // A drag is refused unless accepted, so returning above is enough to turn one away with the
    // card unlit.
    event->acceptProposedAction();
    setDropTargeted(true);
}

void ContentView::dragMoveEvent(QDragMoveEvent* event) {
    if (carriesLocalFile(event->mimeData()))
        event->acceptProposedAction();
}

void ContentView::dragLeaveEvent(QDragLeaveEvent*) { setDropTargeted(false); }

void ContentView::dropEvent(QDropEvent* event) {
    // A drop ends the drag without a leave event, so the highlight has to be taken off here as
    // well.
    setDropTargeted(false);
    event->acceptProposedAction();
    // A drop that yields no file URL starts no scan.
    if (const auto folder = ProjectStore::extractFirstFileURL(event->mimeData()->urls()))
        store_.scan(*folder);
}

void ContentView::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    placeOverlay();
}

// Registers a layer for eventFilter; being in this list is also what makes the cast to QWidget
// there valid.
void ContentView::returnFocusWhenHidden(QWidget* layer) {
    focusReturningLayers_.push_back(layer);
    layer->installEventFilter(this);
}

bool ContentView::eventFilter(QObject* watched, QEvent* event) {
    // A button that hides with its panel would hand the focus to the next widget in the tab
    // chain, the filter field, where the graph's keys do nothing. The hide is reported before
    // Qt moves the focus on, so giving it to the graph here keeps it there.
    if (event->type() == QEvent::Hide &&
        std::find(focusReturningLayers_.begin(), focusReturningLayers_.end(), watched) != focusReturningLayers_.end()) {
        // The window's own focus child, so that a window not active just now is covered too.
        auto* layer = static_cast<QWidget*>(watched);
        QWidget* focus = focusWidget();
        // Acts just when the focus is on the layer or inside it, so hiding a panel does not pull
        // the focus out of the sidebar.
        if (focus && (focus == layer || layer->isAncestorOf(focus)))
            graphArea_->setFocus(Qt::OtherFocusReason);
    }
    // The event is passed on in every case, so the hide itself goes ahead.
    return QMainWindow::eventFilter(watched, event);
}

void ContentView::setOnboardingOverlay(QWidget* overlay) {
    onboarding_ = overlay;
    // Makes the window the owner. Reparenting also hides a widget, so showOnboardingOverlay below
    // decides whether it is seen.
    overlay->setParent(this);
    returnFocusWhenHidden(overlay);
    connect(&store_, &ProjectStore::showOnboardingOverlayChanged, this, &ContentView::showOnboardingOverlay);
    showOnboardingOverlay();
}

void ContentView::showOnboardingOverlay() {
    onboarding_->setVisible(store_.showOnboardingOverlay());
    // isVisible() is false while the window itself is hidden, as during construction; resizeEvent
    // then places the overlay when the window comes up.
    if (onboarding_->isVisible()) {
        placeOverlay();
        onboarding_->raise();
        onboarding_->setFocus();
    }
}

// The overlay belongs to no layout, so it has to be given the window's rectangle by hand after
// each resize and when it is shown.
void ContentView::placeOverlay() {
    // Over the whole window, menu bar, toolbar and status bar included: all of it is dimmed.
    if (onboarding_)
        onboarding_->setGeometry(rect());
}

} // namespace lanternmoth
