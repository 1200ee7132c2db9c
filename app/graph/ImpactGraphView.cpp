/*
 * Ties the project store, the pointer and the keyboard to the graph on the screen. Store changes
 * mark the layout as pending; the next paint or lookup runs ensureLayout, which asks arranger_ for
 * an arrangement, and showArrangement puts the result into scene_. Pans, zooms and hovers change
 * the transform, the scene or the animations and start ticker_, whose ticks step the springs and
 * ask for a repaint. paintGL draws the layers and then the overlay, and a picture not finished in
 * one frame goes on through queued updates or fillTimer_.
 */
#include "graph/ImpactGraphView.h"

#include "graph/GraphLegendPanel.h"
#include "graph/GraphNavigation.h"
#include "settings/PreferencesManager.h"
#include "store/ProjectStore.h"
#include "widgets/AppStyle.h"
#include "widgets/KeyCatcher.h"
#include "widgets/VisibleText.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QShortcut>

#include <algorithm>
#include <utility>

namespace lanternmoth {
namespace {

/// Above this many nodes a new arrangement or zoom shows at once: every frame of a glide
/// draws every node, which software OpenGL cannot do at the display rate for more.
constexpr std::size_t glideNodeLimit = 20000;
/// How often a picture that fills at rest is shown as far as it has got.
constexpr int fillShowMs = 100;

} // namespace

// looks_ is given the addresses of picks_'s fields, so a new arrangement has to be assigned into
// picks_, as showArrangement does, while the object itself stays in place.
ImpactGraphView::ImpactGraphView(ProjectStore& store, QWidget* parent)
    : QOpenGLWidget(parent),
      store_(store),
      looks_(scene_, animations_, {&picks_.selectedId, &picks_.impactLevels, &picks_.levels, &picks_.downstream}),
      layers_(store_, scene_, looks_, animations_),
      overlay_(scene_, looks_, animations_),
      gestures_(transform_, {[this](QPointF pan) { setPan(pan); }, [this](double zoom) { setZoom(zoom); },
                             [this](QPointF at) { selectNodeAt(at); }}) {
    setMouseTracking(true);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    // Focus given to the view goes to this small child, which passes its key events to handleKey.
    keyCatcher_ = new KeyCatcher(this);
    keyCatcher_->setGeometry(0, 0, 1, 1);
    keyCatcher_->setKeyHandler([this](QKeyEvent* event) { handleKey(event); });
    setFocusPolicy(Qt::ClickFocus);
    setFocusProxy(keyCatcher_);

    legend_ = new GraphLegendPanel(this);
    legend_->installEventFilter(this);
    searchField()->installEventFilter(this);
    connect(searchField(), &QLineEdit::textChanged, this, [this] { restyle(); });
    connect(searchField(), &QLineEdit::returnPressed, this, &ImpactGraphView::selectFirstMatch);

    auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    // Works wherever in the window the focus is, not just inside the view.
    find->setContext(Qt::WindowShortcut);
    connect(find, &QShortcut::activated, this, &ImpactGraphView::openSearch);

    // Moves the arrangement out of the shared pointer rather than copying its nodes, so its
    // contents are used up once this has run.
    connect(&arranger_, &GraphArranger::arranged, this,
            [this](const std::shared_ptr<GraphArrangement>& arrangement) { showArrangement(std::move(*arrangement)); });

    ticker_.setInterval(16);
    ticker_.setTimerType(Qt::PreciseTimer);
    connect(&ticker_, &QTimer::timeout, this, &ImpactGraphView::tick);
    // One shot per pass: fillBetweenFrames starts the timer again while there is more to fill.
    fillTimer_.setSingleShot(true);
    connect(&fillTimer_, &QTimer::timeout, this, &ImpactGraphView::fillBetweenFrames);

    connect(&store_, &ProjectStore::irChanged, this, [this] {
        relayout(true);
        // Without a model, let go of the old one and its symbols at once: the store hands
        // them to the core's disposal thread, which frees them once nobody else holds them.
        layers_.dropEdgeModel();
        // relayout just marks the work for the next paint or lookup, which may be long in coming
        // while the view is hidden.
        if (!store_.ir())
            ensureLayout();
    });
    connect(&store_, &ProjectStore::nodePositionsChanged, this, [this] {
        if (!store_.selectedSymbolId())
            transform_.focusOffset = {};
        relayout(true);
    });
    connect(&store_, &ProjectStore::selectionChanged, this, &ImpactGraphView::selectionChanged);
    // These leave the nodes where they are, so the edges are drawn again without a new layout.
    for (auto changed : {&ProjectStore::collapsedNodesChanged, &ProjectStore::diffModeEnabledChanged,
                         &ProjectStore::diffResultChanged})
        connect(&store_, changed, this, [this] {
            layers_.invalidateEdges();
            update();
        });
    connect(&store_, &ProjectStore::scanStateChanged, this, [this] {
        // The sorted ids the nodes are drawn in are complete only once the scan is ready.
        if (store_.scanState().kind == ProjectStore::ScanState::Kind::ready)
            relayout(true);
        else
            updateLegend();
    });
    connect(&PreferencesManager::notifier(), &SettingsNotifier::changed, this, [this](const QString& key) {
        if (key == SettingsKey::edgeOpacity || key == SettingsKey::graphNodeSize) {
            // Comes first, because restyle and relayout work with the values read here.
            readSettings();
            if (key == SettingsKey::edgeOpacity)
                layers_.invalidateEdges();
            restyle();
        }
        // The resting picture keeps room for a node's radius at the view's edges.
        if (key == SettingsKey::graphNodeSize)
            relayout(true);
    });
    readSettings();
    updateLegend();
}

ImpactGraphView::~ImpactGraphView() {
    // Buffers, programs and layers belong to the context, which must be current to free them.
    makeCurrent();
    layers_.release();
    doneCurrent();
}

QLineEdit* ImpactGraphView::searchField() const { return legend_->searchField(); }

QString ImpactGraphView::graphSearchText() const { return searchField()->text(); }

// Gives the point where the node is headed, not where a glide shows it at the moment. ensureLayout
// may have done no more than send a request, in which case the answer still comes from the picture
// now shown. An id without a node gives nothing.
std::optional<QPointF> ImpactGraphView::screenPoint(const std::string& id) {
    ensureLayout();
    const auto index = scene_.indexOf(id);
    if (!index)
        return std::nullopt;
    return scene_.nodes()[static_cast<std::size_t>(*index)].target;
}

// MARK: store and settings

void ImpactGraphView::readSettings() {
    edgeOpacityPref_ = PreferencesManager::edgeOpacity();
    looks_.setSizeFactor(nodeSizeFactor(PreferencesManager::text(SettingsKey::graphNodeSize)));
}

// Among the changes gathered before one layout, a single call without animation wins: true, then
// false, then true gives false. So the jump asked for by resetView(false) is kept when a resize
// adds its relayout(true).
void ImpactGraphView::relayout(bool animate) {
    // A scan's result arrives as several changes in a row; the nodes are placed once, when
    // they are next needed.
    layoutAnimates_ = layoutPending_ ? layoutAnimates_ && animate : animate;
    layoutPending_ = true;
    updateLegend();
    update();
}

void ImpactGraphView::ensureLayout() {
    if (!layoutPending_)
        return;
    // Cleared before the work starts, so paints that arrive while the arranger is busy do not ask
    // again.
    layoutPending_ = false;
    const std::shared_ptr<const SortedSymbols>& symbols = store_.sortedSymbols();
    const bool animate = layoutAnimates_ && symbols->ids.size() <= glideNodeLimit;
    // The request takes the transform as it is now; show puts right any pan or zoom that comes
    // meanwhile. The symbols on show go along just for an animated change, which spares matching
    // ids for a jump.
    ArrangementRequest request{store_.ir(),
                               symbols,
                               {store_.selectedSymbolId(), store_.impactLevels(), {}, store_.downstreamContext()},
                               QSizeF(size()),
                               nodeRadius({}, std::nullopt, looks_.sizeFactor()),
                               transform_,
                               animate,
                               animate ? scene_.symbols() : nullptr};
    if (request.model) {
        arranger_.request(std::move(request));
        return;
    }
    // Drops the requests still under way, so that none of them brings back a model that is gone.
    arranger_.dropAll();
    showArrangement(arrangeGraph(std::move(request)));
}

void ImpactGraphView::showArrangement(GraphArrangement arrangement) {
    // Reads and clears the flag in one step, so one change of selection gives one pulse.
    const bool newSelection = std::exchange(pulseOnShow_, false);
    // Just the centre is taken over. Pan and zoom may have changed since the request, and the
    // view's own values are the newer ones.
    transform_.center = arrangement.layout.transform.center;
    picks_ = std::move(arrangement.picks);
    scene_.show(std::move(arrangement.layout), transform_, arrangement.animate);
    layers_.invalidateEdges();
    // Has to follow the new picks and nodes, since the looks are worked out from both.
    restyle();
    if (newSelection)
        animations_.startPulse();
    if (newSelection || scene_.nodesGliding())
        startTicking();
    emit arranged();
}

void ImpactGraphView::selectionChanged() {
    const std::optional<std::string>& selected = store_.selectedSymbolId();
    if (selected != lastSelectedId_) {
        lastSelectedId_ = selected;
        // The pulse belongs to the picture of the new selection, not to the one shown now.
        pulseOnShow_ = true;
        // The focus offset returns to the centre inside a spring; it never leaves (0, 0), so
        // there is nothing to animate.
        if (selected)
            transform_.focusOffset = {};
    }
    // Runs for an unchanged id too, so the layout is made again on each signal, while the pulse
    // waits for a different selection.
    relayout(true);
}

// Invalidates the node layer alone; callers whose change also touches the edges invalidate those
// themselves.
void ImpactGraphView::restyle() {
    looks_.restyle(searchField()->text().trimmed(), accentColor(palette()), secondaryColor(palette()));
    layers_.invalidateNodes();
    update();
}

void ImpactGraphView::updateLegend() {
    const bool ready = store_.scanState().kind == ProjectStore::ScanState::Kind::ready;
    const auto& selected = store_.selectedSymbolId();
    legend_->setTitle(selected ? withVisibleControls(QString::fromStdString(*selected))
                               : QStringLiteral("Select a symbol"));
    legend_->setSearchVisible(showSearch_);
    legend_->place(width());
    legend_->setVisible(ready);
}

// MARK: gestures and keys

void ImpactGraphView::setPan(QPointF pan) {
    if (pan == transform_.pan)
        return;
    // Pan is kept in unzoomed units and the scene moves in screen points: at zoom 2, a change of
    // 10 moves the targets by 20. Unlike a zoom, this keeps the distances between nodes, so the
    // edges need no redrawing here.
    scene_.panBy((pan - transform_.pan) * transform_.zoom);
    transform_.pan = pan;
    startTicking();
    update();
}

void ImpactGraphView::setZoom(double zoom) {
    if (zoom == transform_.zoom)
        return;
    transform_.zoom = zoom;
    scene_.retarget(transform_);
    // retarget has just given the nodes glides; above the limit they are ended at once, together
    // with any pan glide.
    if (scene_.nodes().size() > glideNodeLimit)
        scene_.settle();
    // A zoom changes the distances between targets, so a shifted copy of the old edges would no
    // longer meet the nodes.
    layers_.invalidateEdges();
    startTicking();
    update();
}

void ImpactGraphView::resetView(bool animate) {
    gestures_.resetAnchors();
    transform_.focusOffset = {};
    if (animate) {
        setPan({});
        setZoom(1.0);
        return;
    }
    // Set directly, without moving the scene, because the relayout places the nodes under the new
    // transform without a glide.
    transform_.pan = {};
    transform_.zoom = 1.0;
    relayout(false);
}

void ImpactGraphView::openSearch() {
    showSearch_ = true;
    // Shows the field before it is given the focus, which a hidden widget cannot take.
    updateLegend();
    searchField()->setFocus(Qt::ShortcutFocusReason);
}

// Works in two steps: while the search is open it closes the search, and the next call clears the
// selection.
void ImpactGraphView::exitCommand() {
    if (!showSearch_) {
        store_.clearSelection();
        return;
    }
    // Read before the field is hidden, since hiding a focused widget takes its focus away.
    const bool hadFocus = searchField()->hasFocus();
    showSearch_ = false;
    // Clearing text sends textChanged, and the restyle connected to it takes the search's marks
    // off the nodes.
    searchField()->clear();
    updateLegend();
    if (hadFocus)
        keyCatcher_->setFocus(Qt::OtherFocusReason);
}

void ImpactGraphView::selectFirstMatch() {
    if (const auto& model = store_.ir())
        if (const auto id = firstSearchMatch(*model, searchField()->text()))
            store_.select(*id);
}

// The level moves on even when it holds no symbols; the selection then stays, and the next press
// tries the level after it. The index starts again at 0, so the sibling keys count from the symbol
// selected here.
void ImpactGraphView::cycleBlastRadiusLevel() {
    siblingLevel_ = nextBlastRadiusLevel(siblingLevel_, store_.config().maxDepth);
    siblingIndex_ = 0;
    const std::vector<std::string> ids = levelIdsAscending(store_.impactLevels(), siblingLevel_);
    if (!ids.empty())
        store_.select(ids.front());
}

void ImpactGraphView::cycleSibling(std::int64_t delta) {
    // Fetched again on each press, because the levels can change with the selection.
    const std::vector<std::string> ids = levelIdsAscending(store_.impactLevels(), siblingLevel_);
    if (ids.empty())
        return;
    // Signed like delta, which is -1 for the left key.
    const auto count = static_cast<std::int64_t>(ids.size());
    siblingIndex_ = cycledIndex(siblingIndex_, delta, count);
    store_.select(ids[static_cast<std::size_t>(siblingIndex_)]);
}

void ImpactGraphView::handleKey(QKeyEvent* event) {
    // Keys typed into the search field are text, and combinations with Ctrl are left to shortcuts
    // such as the one that opens the search.
    if (searchField()->hasFocus() || (event->modifiers() & Qt::ControlModifier))
        return;
    const auto& model = store_.ir();
    const auto& selected = store_.selectedSymbolId();
    switch (event->key()) {
    case Qt::Key_Return: resetView(true); break;
    case Qt::Key_Tab:
    // Backtab goes forward like Tab; there is no way back through the levels.
    case Qt::Key_Backtab: cycleBlastRadiusLevel(); break;
    case Qt::Key_Space: store_.toggleCollapsedSelected(); break;
    case Qt::Key_Escape: exitCommand(); break;
    case Qt::Key_Left: cycleSibling(-1); break;
    case Qt::Key_Right: cycleSibling(1); break;
    case Qt::Key_Down:
        if (model && selected)
            if (const auto callee = firstCallee(*model, *selected))
                store_.select(*callee);
        break;
    case Qt::Key_Up:
        if (model && selected)
            if (const auto caller = firstCaller(*model, *selected))
                store_.select(*caller);
        break;
    default: break;
    }
}

bool ImpactGraphView::eventFilter(QObject* watched, QEvent* event) {
    // The panel covers the nodes under it: the pointer over it hovers none of them.
    if (watched == legend_ && event->type() == QEvent::Enter)
        setHovered(std::nullopt);
    // Escape in the search field is the view's exit command.
    if (watched == searchField() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        exitCommand();
        // Consumed, so the field does not act on Escape as well.
        return true;
    }
    return QOpenGLWidget::eventFilter(watched, event);
}

bool ImpactGraphView::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        gestures_.pinch(*static_cast<QNativeGestureEvent*>(event));
        return true;
    }
    return QOpenGLWidget::event(event);
}

void ImpactGraphView::wheelEvent(QWheelEvent* event) { gestures_.wheel(*event); }

void ImpactGraphView::showEvent(QShowEvent* event) {
    QOpenGLWidget::showEvent(event);
    // Each showing starts from no pan and zoom 1, without a glide.
    resetView(false);
}

void ImpactGraphView::mousePressEvent(QMouseEvent* event) {
    // Takes the focus from the search field, so the graph's keys work after a click.
    keyCatcher_->setFocus(Qt::MouseFocusReason);
    gestures_.press(*event);
}

void ImpactGraphView::mouseMoveEvent(QMouseEvent* event) {
    // A move that the gestures claim leaves the hover as it is.
    if (gestures_.move(*event))
        return;
    const auto index = nodeAt(event->position());
    // Kept as an id, since a new arrangement can give the same node another index.
    setHovered(index ? std::optional(scene_.id(*index)) : std::nullopt);
}

void ImpactGraphView::mouseReleaseEvent(QMouseEvent* event) { gestures_.release(*event); }

void ImpactGraphView::leaveEvent(QEvent* event) {
    QOpenGLWidget::leaveEvent(event);
    setHovered(std::nullopt);
}

void ImpactGraphView::changeEvent(QEvent* event) {
    QOpenGLWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        // Edge and background colours come from the palette, and restyle redraws just the nodes.
        layers_.invalidateEdges();
        restyle();
    }
}

std::optional<int> ImpactGraphView::nodeAt(QPointF point) {
    ensureLayout();
    return looks_.nodeAt(point, transform_);
}

void ImpactGraphView::selectNodeAt(QPointF point) {
    if (const auto index = nodeAt(point))
        store_.select(scene_.id(*index));
}

void ImpactGraphView::setHovered(std::optional<std::string> id) {
    // The tooltip's centre is worked out before the call, while the former hover still stands. A
    // result of false means there is nothing to animate or repaint.
    if (!animations_.setHovered(std::move(id), overlay_.tooltipCenter(QSizeF(size()))))
        return;
    startTicking();
    update();
}

// MARK: animation

void ImpactGraphView::finishGlides() {
    ensureLayout();
    scene_.settle();
    layers_.invalidateNodes();
    update();
}

void ImpactGraphView::startTicking() {
    // Restarting the clock in the middle of a run would lose the time since the last tick, and the
    // springs would fall behind.
    if (ticker_.isActive())
        return;
    clock_.start();
    ticker_.start();
}

void ImpactGraphView::tick() {
    // Seconds since the last tick, capped so that a stall does not fling the springs ahead: after
    // 400 ms they move by 0.1 s.
    const double dt = std::min(clock_.restart() / 1000.0, 0.1);
    const bool wasGliding = scene_.nodesGliding();
    const bool gliding = scene_.advance(dt);
    // The nodes' own glides ended in this step, so the node layer has to be drawn for their
    // resting places.
    if (wasGliding && !scene_.nodesGliding())
        layers_.invalidateNodes();
    // Stepped on a line of its own, so it still runs while the scene is gliding.
    const bool animating = animations_.advance(dt);
    if (!gliding && !animating)
        ticker_.stop();
    // Also asked for after the ticker stops, so that the resting state reaches the screen.
    update();
}

// MARK: drawing

void ImpactGraphView::initializeGL() { layers_.initialize(size(), devicePixelRatioF()); }

void ImpactGraphView::resizeGL(int, int) {
    layers_.resize(size(), devicePixelRatioF());
    legend_->place(width());
    // A new size moves the screen points, and nodes glide to them like to any other.
    relayout(true);
}

GraphLayers::Frame ImpactGraphView::layerFrame() {
    // QOpenGLWidget draws into a framebuffer of its own, not number 0, so its handle goes along.
    // The last value tells the layers whether an animation is running.
    return {transform_, defaultFramebufferObject(), palette().color(QPalette::Window), secondaryColor(palette()),
            edgeOpacityPref_, ticker_.isActive()};
}

void ImpactGraphView::paintGL() {
    if (!layers_.initialized())
        return;
    ensureLayout();
    // Comes before QPainter opens on the widget, so the overlay lies on top. True means the layers
    // have more to fill.
    const bool filling = layers_.draw(layerFrame());
    QPainter painter(this);
    // Done once at most, and in a frame without a model, so a frame that shows one does not pay
    // for it.
    if (!scene_.model() && !labelGlyphsPainted_) {
        paintLabelGlyphsUnseen(painter);
        labelGlyphsPainted_ = true;
    }
    overlay_.paint(painter, QSizeF(size()), scene_.model().get(), secondaryColor(palette()));
    painter.end();
    sinceShown_.start();
    // During an animation the next frame goes on with the fill, queued so that it follows this
    // paint. At rest a timer of 0 ms continues without painting and lets waiting input go first.
    if (filling && ticker_.isActive())
        QMetaObject::invokeMethod(this, qOverload<>(&QWidget::update), Qt::QueuedConnection);
    else if (filling)
        fillTimer_.start(0);
}

void ImpactGraphView::fillBetweenFrames() {
    // A frame is due anyway (a new arrangement, an animation), and it goes on with the fill;
    // a hidden view goes on once it is shown again.
    if (arrangementPending() || ticker_.isActive() || !layers_.initialized() || !isVisible())
        return;
    // Outside paintGL the context is not current by itself.
    makeCurrent();
    const bool filling = layers_.fill(layerFrame());
    doneCurrent();
    // Shows the finished picture at once and an unfinished one when the last paint is 100 ms old:
    // with passes of 30 ms, the fourth, at 120 ms, asks for a repaint.
    if (!filling || sinceShown_.elapsed() >= fillShowMs)
        update();
    if (filling)
        fillTimer_.start(0);
}

} // namespace lanternmoth
