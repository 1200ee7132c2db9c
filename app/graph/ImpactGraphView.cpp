#include "graph/ImpactGraphView.h"

#include "widgets/AppStyle.h"
#include "graph/GraphLegendPanel.h"
#include "graph/GraphNavigation.h"
#include "graph/GraphOverlay.h"
#include "widgets/KeyCatcher.h"
#include "settings/PreferencesManager.h"
#include "store/ProjectStore.h"
#include "widgets/SymbolText.h"
#include "widgets/VisibleText.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QShortcut>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace lanternmoth {
namespace {

constexpr double dragThreshold = 10;
constexpr double pinchThreshold = 0.01;
constexpr double hoverScale = 1.12;
/// One notch of a mouse wheel with Ctrl magnifies by this much.
constexpr double wheelNotchMagnification = 1.1;
/// Software OpenGL needs seconds for a few hundred thousand edges or node shapes, so a large
/// graph fills its layers over several frames instead of holding the window still until it is
/// done. Each frame takes as many symbols' edges and as many nodes as keep it near this long.
constexpr double fillFrameMs = 10;
constexpr int fillPartMin = 500;
constexpr int fillPartMax = 200000;
/// Above this many nodes a new arrangement or zoom shows at once: every frame of a glide
/// draws every node, which software OpenGL cannot do at the display rate for more.
constexpr std::size_t glideNodeLimit = 20000;

QColor withOpacity(QColor color, double factor) {
    color.setAlphaF(static_cast<float>(color.alphaF() * factor));
    return color;
}

QColor mix(const QColor& a, const QColor& b, double t) {
    const auto lerp = [t](float x, float y) { return static_cast<float>(x + (y - x) * t); };
    return QColor::fromRgbF(lerp(a.redF(), b.redF()), lerp(a.greenF(), b.greenF()), lerp(a.blueF(), b.blueF()),
                            lerp(a.alphaF(), b.alphaF()));
}

double distance(QPointF d) { return std::hypot(d.x(), d.y()); }

} // namespace

ImpactGraphView::ImpactGraphView(ProjectStore& store, QWidget* parent) : QOpenGLWidget(parent), store_(store) {
    setMouseTracking(true);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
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
    find->setContext(Qt::WindowShortcut);
    connect(find, &QShortcut::activated, this, &ImpactGraphView::openSearch);

    connect(this, &QOpenGLWidget::frameSwapped, this, &ImpactGraphView::fitFillPart);
    ticker_.setInterval(16);
    ticker_.setTimerType(Qt::PreciseTimer);
    connect(&ticker_, &QTimer::timeout, this, &ImpactGraphView::tick);

    connect(&store_, &ProjectStore::irChanged, this, [this] {
        relayout(true);
        // Without a model, let go of the old one and its symbols at once: the store frees
        // them on a thread of its own once nobody else holds them.
        edgeModel_.reset();
        if (!store_.ir())
            ensureLayout();
    });
    connect(&store_, &ProjectStore::nodePositionsChanged, this, [this] {
        if (!store_.selectedSymbolId())
            transform_.focusOffset = {};
        relayout(true);
    });
    connect(&store_, &ProjectStore::selectionChanged, this, &ImpactGraphView::selectionChanged);
    for (auto changed : {&ProjectStore::collapsedNodesChanged, &ProjectStore::diffModeEnabledChanged,
                         &ProjectStore::diffResultChanged})
        connect(&store_, changed, this, [this] {
            edgesDirty_ = true;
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
            readSettings();
            edgesDirty_ = edgesDirty_ || key == SettingsKey::edgeOpacity;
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
    renderer_.reset();
    doneCurrent();
}

QLineEdit* ImpactGraphView::searchField() const { return legend_->searchField(); }

QString ImpactGraphView::graphSearchText() const { return searchField()->text(); }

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
    nodeSizeFactor_ = nodeSizeFactor(PreferencesManager::text(SettingsKey::graphNodeSize));
}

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
    layoutPending_ = false;
    const bool animate = layoutAnimates_;
    transform_.center = QPointF(width() * 0.5, height() * 0.5);
    const std::shared_ptr<const SortedSymbols>& symbols = store_.sortedSymbols();
    const std::vector<QPointF> laidOut =
        layoutPoints({store_.ir() ? symbols.get() : nullptr, &store_.selectedSymbolId(), &store_.impactLevels(),
                      &store_.downstreamContext(), QSizeF(size()), nodeRadius({}, std::nullopt, nodeSizeFactor_)});
    scene_.rebuild(symbols, laidOut, transform_, animate && laidOut.size() <= glideNodeLimit);
    levels_.clear();
    for (const auto& [level, ids] : store_.impactLevels())
        for (const std::string& id : ids)
            levels_.emplace(id, level);
    edgesDirty_ = true;
    restyle();
    if (scene_.nodesGliding())
        startTicking();
}

void ImpactGraphView::selectionChanged() {
    const std::optional<std::string>& selected = store_.selectedSymbolId();
    if (selected != lastSelectedId_) {
        lastSelectedId_ = selected;
        animations_.startPulse();
        // The focus offset returns to the centre inside a spring; it never leaves (0, 0), so
        // there is nothing to animate.
        if (selected)
            transform_.focusOffset = {};
        startTicking();
    }
    relayout(true);
}

void ImpactGraphView::restyle() {
    trimmedQuery_ = searchField()->text().trimmed();
    const std::optional<std::string> noHover;
    const NodeStyleContext context{&store_.selectedSymbolId(), &levels_, &store_.downstreamContext(), trimmedQuery_,
                                   &noHover, accentColor(palette()), secondaryColor(palette())};
    // Most nodes look alike; only those the selection, its levels or the search pick out are
    // looked at one by one. A node keeps the number of its look among the few there are.
    lookOf_.assign(scene_.nodes().size(), 0);
    looks_.assign(1, plainNodeStyle(store_.selectedSymbolId().has_value()));
    const auto restyleNode = [&](int index, const std::string& id) {
        const NodeStyle style = nodeStyle(id, context);
        auto look = std::find(looks_.begin(), looks_.end(), style);
        if (look == looks_.end())
            look = looks_.insert(looks_.end(), style);
        lookOf_[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(look - looks_.begin());
    };
    const auto restyleId = [&](const std::string& id) {
        if (const auto index = scene_.indexOf(id))
            restyleNode(*index, id);
    };
    if (const auto& selected = store_.selectedSymbolId())
        restyleId(*selected);
    for (const auto& [level, ids] : store_.impactLevels())
        for (const std::string& id : ids)
            restyleId(id);
    for (const std::string& id : store_.downstreamContext())
        restyleId(id);
    if (!trimmedQuery_.isEmpty())
        for (int i = 0; i < static_cast<int>(lookOf_.size()); ++i)
            if (isSearchHit(scene_.id(i), trimmedQuery_))
                restyleNode(i, scene_.id(i));
    nodeLayerDirty_ = true;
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
    if (scene_.nodes().size() > glideNodeLimit)
        scene_.settle();
    edgesDirty_ = true;
    startTicking();
    update();
}

void ImpactGraphView::applyMagnification(double magnification) {
    setZoom(std::max(minimumZoom, std::min(maximumZoom, zoomAnchor_ * magnification)));
}

void ImpactGraphView::resetView(bool animate) {
    panAnchor_ = {};
    zoomAnchor_ = 1.0;
    transform_.focusOffset = {};
    if (animate) {
        setPan({});
        setZoom(1.0);
        return;
    }
    transform_.pan = {};
    transform_.zoom = 1.0;
    relayout(false);
}

void ImpactGraphView::openSearch() {
    showSearch_ = true;
    updateLegend();
    searchField()->setFocus(Qt::ShortcutFocusReason);
}

void ImpactGraphView::exitCommand() {
    if (!showSearch_) {
        store_.clearSelection();
        return;
    }
    const bool hadFocus = searchField()->hasFocus();
    showSearch_ = false;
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

void ImpactGraphView::cycleBlastRadiusLevel() {
    siblingLevel_ = nextBlastRadiusLevel(siblingLevel_, store_.config().maxDepth);
    siblingIndex_ = 0;
    const std::vector<std::string> ids = levelIdsAscending(store_.impactLevels(), siblingLevel_);
    if (!ids.empty())
        store_.select(ids.front());
}

void ImpactGraphView::cycleSibling(std::int64_t delta) {
    const std::vector<std::string> ids = levelIdsAscending(store_.impactLevels(), siblingLevel_);
    if (ids.empty())
        return;
    const auto count = static_cast<std::int64_t>(ids.size());
    siblingIndex_ = cycledIndex(siblingIndex_, delta, count);
    store_.select(ids[static_cast<std::size_t>(siblingIndex_)]);
}

void ImpactGraphView::handleKey(QKeyEvent* event) {
    if (searchField()->hasFocus() || (event->modifiers() & Qt::ControlModifier))
        return;
    const auto& model = store_.ir();
    const auto& selected = store_.selectedSymbolId();
    switch (event->key()) {
    case Qt::Key_Return: resetView(true); break;
    case Qt::Key_Tab:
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
        return true;
    }
    return QOpenGLWidget::eventFilter(watched, event);
}

bool ImpactGraphView::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
            pinch_ = 1.0;
            pinching_ = false;
            break;
        case Qt::ZoomNativeGesture:
            pinch_ *= 1.0 + gesture->value();
            pinching_ = pinching_ || std::abs(pinch_ - 1.0) >= pinchThreshold;
            if (pinching_)
                applyMagnification(pinch_);
            break;
        case Qt::EndNativeGesture:
            if (pinching_)
                zoomAnchor_ = transform_.zoom;
            pinching_ = false;
            break;
        default: break;
        }
        return true;
    }
    return QOpenGLWidget::event(event);
}

void ImpactGraphView::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    // Each wheel step is a whole magnification: it starts from the zoom the last one ended at.
    const double notches = event->angleDelta().y() / 120.0;
    applyMagnification(std::pow(wheelNotchMagnification, notches));
    zoomAnchor_ = transform_.zoom;
    event->accept();
}

void ImpactGraphView::showEvent(QShowEvent* event) {
    QOpenGLWidget::showEvent(event);
    resetView(false);
}

void ImpactGraphView::mousePressEvent(QMouseEvent* event) {
    keyCatcher_->setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    pressAt_ = event->position();
    dragging_ = false;
}

void ImpactGraphView::mouseMoveEvent(QMouseEvent* event) {
    if (pressAt_ && (event->buttons() & Qt::LeftButton)) {
        const QPointF translation = event->position() - *pressAt_;
        dragging_ = dragging_ || distance(translation) >= dragThreshold;
        if (dragging_)
            setPan(panAnchor_ + translation);
        return;
    }
    const auto index = nodeAt(event->position());
    setHovered(index ? std::optional(scene_.id(*index)) : std::nullopt);
}

void ImpactGraphView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressAt_)
        return;
    if (dragging_) {
        panAnchor_ = transform_.pan;
    } else if (const auto index = nodeAt(*pressAt_)) {
        store_.select(scene_.id(*index));
    }
    pressAt_.reset();
    dragging_ = false;
}

void ImpactGraphView::leaveEvent(QEvent* event) {
    QOpenGLWidget::leaveEvent(event);
    setHovered(std::nullopt);
}

void ImpactGraphView::changeEvent(QEvent* event) {
    QOpenGLWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        edgesDirty_ = true;
        restyle();
    }
}

std::optional<int> ImpactGraphView::nodeAt(QPointF point) {
    ensureLayout();
    // The topmost node (the last in id order) whose square, or label under it, holds the point.
    const std::vector<int> candidates = scene_.near(point, maxNodeReach(), transform_);
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        const int index = *it;
        const double scale = nodeInstance(index, true).scale;
        const double size = nodeSize(index, true);
        // In the node's own frame, before the hover enlargement about the column's centre.
        const QPointF local = (point - scene_.shown(index)) / scale;
        const QPointF shape = shapeOffset(index, size);
        if (std::abs(local.x() - shape.x()) <= size * 0.5 && std::abs(local.y() - shape.y()) <= size * 0.5)
            return index;
        if (shape.y() != 0 && belowLabelRect(shape, size).contains(local))
            return index;
    }
    return std::nullopt;
}

void ImpactGraphView::setHovered(std::optional<std::string> id) {
    if (!animations_.setHovered(std::move(id), tooltipCenter()))
        return;
    startTicking();
    update();
}

// MARK: animation

void ImpactGraphView::finishGlides() {
    ensureLayout();
    scene_.settle();
    nodeLayerDirty_ = true;
    update();
}

void ImpactGraphView::startTicking() {
    if (ticker_.isActive())
        return;
    clock_.start();
    ticker_.start();
}

void ImpactGraphView::tick() {
    const double dt = std::min(clock_.restart() / 1000.0, 0.1);
    const bool wasGliding = scene_.nodesGliding();
    const bool gliding = scene_.advance(dt);
    if (wasGliding && !scene_.nodesGliding())
        nodeLayerDirty_ = true;
    const bool animating = animations_.advance(dt);
    if (!gliding && !animating)
        ticker_.stop();
    update();
}

// MARK: drawing

void ImpactGraphView::initializeGL() {
    renderer_ = std::make_unique<GraphRenderer>();
    renderer_->initialize();
    renderer_->resize(size(), devicePixelRatioF());
}

void ImpactGraphView::resizeGL(int, int) {
    renderer_->resize(size(), devicePixelRatioF());
    composedValid_ = false;
    legend_->place(width());
    // A new size moves the screen points, and nodes glide to them like to any other.
    relayout(true);
}

double ImpactGraphView::nodeSize(int index, bool live) const {
    const std::string& id = scene_.id(index);
    const bool selected = store_.selectedSymbolId() == id;
    return 2 * nodeRadius(id, store_.selectedSymbolId(), nodeSizeFactor_) +
           (selected && live ? 8 * animations_.selectionPulse() : 0);
}

QPointF ImpactGraphView::shapeOffset(int index, double size) const {
    const bool selected = store_.selectedSymbolId() == scene_.id(index);
    // A label under the node makes its column taller; the column, not the shape, is centred.
    return nodeLabelPlacement(selected, size) == NodeLabel::below ? QPointF(0, -belowLabelLift()) : QPointF();
}

NodeInstance ImpactGraphView::nodeInstance(int index, bool live) const {
    const std::string& id = scene_.id(index);
    const NodeStyle& style = looks_[lookOf_[static_cast<std::size_t>(index)]];
    const bool selected = store_.selectedSymbolId() == id;
    const GraphAnimations::HoverLook hover = live ? animations_.hoverLook(id) : GraphAnimations::HoverLook{};
    const double hoverStyle = hover.style;
    const double hoverGrow = hover.scale;
    NodeInstance instance;
    instance.scale = 1.0 + (hoverScale - 1.0) * hoverGrow;
    instance.size = nodeSize(index, live);
    instance.center = scene_.shown(index) + shapeOffset(index, instance.size) * instance.scale;
    instance.kind = scene_.kind(index);
    instance.fill = withOpacity(style.fill, style.opacity);
    instance.stroke = withOpacity(style.stroke, style.opacity);
    instance.lineWidth = style.lineWidth;
    if (hoverStyle > 0) {
        const std::optional<std::string> hovered = id;
        const NodeStyle hoverLook = nodeStyle(id, {&store_.selectedSymbolId(), &levels_, &store_.downstreamContext(),
                                                        trimmedQuery_, &hovered, accentColor(palette()),
                                                        secondaryColor(palette())});
        instance.fill = mix(instance.fill, withOpacity(hoverLook.fill, hoverLook.opacity), hoverStyle);
        instance.stroke = mix(instance.stroke, withOpacity(hoverLook.stroke, hoverLook.opacity), hoverStyle);
        instance.lineWidth += (hoverLook.lineWidth - style.lineWidth) * hoverStyle;
    }
    instance.selectedGlow = selected ? 1.0 : 0.0;
    instance.hoverGlow = hoverStyle;
    return instance;
}

double ImpactGraphView::maxNodeReach() const {
    // The largest square a node covers, its pulse, hover enlargement, glow and label included.
    const double size = 48 * nodeSizeFactor_ + 8;
    return (size * 0.5 + 2 + 21 + 2) * hoverScale + belowLabelLift() + belowLabelHeight() + 4;
}

void ImpactGraphView::startEdgePass() {
    renderer_->clearEdgeLayer(palette().color(QPalette::Window));
    edgeModel_ = scene_.nodes().empty() ? nullptr : store_.ir();
    if (edgeModel_)
        edgeCursor_ = edgeModel_->symbols.begin();
    edgePan_ = transform_.pan;
}

void ImpactGraphView::addEdgeChunk() {
    edgeMesh_.clear();
    const auto& nodes = scene_.nodes();
    const auto& selected = store_.selectedSymbolId();
    const auto endOf = [&](const std::string& id) {
        return edgeEnd(id, selected, levels_, store_.downstreamContext());
    };
    const bool diff = store_.diffModeEnabled() && !store_.diffAddedEdges().empty();
    const EdgeStyleSettings settings{edgeOpacityPref_, secondaryColor(palette())};
    // Targets have moved with any pan since the pass began; the layer keeps its first origin.
    const QPointF origin = QPointF(renderer_->layerMargin(), renderer_->layerMargin()) -
                           (transform_.pan - edgePan_) * transform_.zoom;
    const auto symbolsEnd = edgeModel_->symbols.end();
    for (int n = 0; n < fillPart_ && edgeCursor_ != symbolsEnd; ++n, ++edgeCursor_) {
        const auto& [id, symbol] = *edgeCursor_;
        const auto from = scene_.indexOf(id);
        if (!from || store_.collapsedNodes().contains(id))
            continue;
        const QPointF a = nodes[static_cast<std::size_t>(*from)].target + origin;
        const EdgeEnd fromEnd = endOf(id);
        const std::uint64_t fromHash = edgeIdHash(id);
        for (const std::string& calleeId : symbol.refsOut) {
            QPointF b;
            if (const auto to = scene_.indexOf(calleeId))
                b = nodes[static_cast<std::size_t>(*to)].target + origin;
            else if (calleeId == selected)
                // A selected id the model lacks has no node, but it holds the centre.
                b = transform_.toScreen(transform_.center) + origin;
            else
                continue;
            if (distance(b - a) < 1e-6)
                continue;
            const bool added = diff && store_.diffAddedEdges().contains(ProjectDiffResult::Edge{id, calleeId});
            const EdgeStyle style = edgeStyle(fromEnd, endOf(calleeId), added, settings);
            const QPointF control = edgeControlPoint(a, b, edgeSeedFromHashes(fromHash, edgeIdHash(calleeId)));
            edgeMesh_.addCurve(a, control, b, withOpacity(style.color, style.opacity), style.lineWidth);
            if (style.showArrow)
                edgeMesh_.addTriangle(arrowHead(b, control, style.arrowSize),
                                      withOpacity(style.color, arrowOpacity(style)));
        }
    }
    renderer_->addToEdgeLayer(edgeMesh_);
    if (edgeCursor_ == symbolsEnd) {
        edgeModel_.reset();
        edgeMesh_ = {};
    }
}

void ImpactGraphView::addNodeChunk(QPointF layerShift) {
    const int count = static_cast<int>(scene_.nodes().size());
    const int last = std::min(count, nodeCursor_ + fillPart_);
    // Nodes go in in id order, so a later id still lies over an earlier one.
    const QPointF moved = layerShift - nodeLayerShift_;
    std::vector<NodeInstance> nodes;
    nodes.reserve(static_cast<std::size_t>(last - nodeCursor_));
    for (int i = nodeCursor_; i < last; ++i) {
        nodes.push_back(nodeInstance(i, false));
        nodes.back().center -= moved;
    }
    renderer_->addToNodeLayer(nodes);
    nodeCursor_ = last;
}

std::vector<QRectF> ImpactGraphView::liveRegions() const {
    std::vector<QRectF> regions;
    const auto addRegion = [&](const std::string& id) {
        if (const auto index = scene_.indexOf(id))
            regions.push_back(nodeInstanceBounds(nodeInstance(*index, true))
                                  .united(nodeInstanceBounds(nodeInstance(*index, false)))
                                  .adjusted(-1, -1, 1, 1));
    };
    for (const std::string& id : animations_.hoverAnimatedIds())
        addRegion(id);
    if (animations_.selectionPulse() > 0 && store_.selectedSymbolId())
        addRegion(*store_.selectedSymbolId());
    return regions;
}

void ImpactGraphView::drawLiveRegion(const QRectF& region, QPointF edgeShift) {
    const GLuint frame = defaultFramebufferObject();
    const double reach = std::hypot(region.width(), region.height()) * 0.5 + maxNodeReach();
    std::vector<NodeInstance> nodes;
    for (int index : scene_.near(region.center(), reach, transform_)) {
        NodeInstance instance = nodeInstance(index, true);
        if (nodeInstanceBounds(instance).intersects(region))
            nodes.push_back(instance);
    }
    renderer_->setClip(region);
    renderer_->drawEdgeLayer(edgeShift, frame);
    renderer_->drawNodes(nodes, frame, region);
}

void ImpactGraphView::paintGL() {
    if (!renderer_)
        return;
    ensureLayout();
    const GLuint frame = defaultFramebufferObject();
    QPointF edgeShift = (transform_.pan - edgePan_) * transform_.zoom;
    if (std::max(std::abs(edgeShift.x()), std::abs(edgeShift.y())) > renderer_->layerMargin())
        edgesDirty_ = true;
    fillClock_.invalidate();
    if (edgesDirty_ || edgeModel_ || nodeLayerDirty_ || nodeCursor_ < static_cast<int>(scene_.nodes().size()))
        fillClock_.start();
    if (edgesDirty_) {
        startEdgePass();
        edgeShift = {};
        edgesDirty_ = false;
        composedValid_ = false;
    }
    if (edgeModel_) {
        addEdgeChunk();
        composedValid_ = false;
    }

    const int count = static_cast<int>(scene_.nodes().size());
    const QPointF layerShift = transform_.pan * transform_.zoom + scene_.sharedOffset();
    QPointF nodeShift = layerShift - nodeLayerShift_;
    if (std::max(std::abs(nodeShift.x()), std::abs(nodeShift.y())) > renderer_->layerMargin())
        nodeLayerDirty_ = true;
    if (scene_.nodesGliding()) {
        // Every node moves on its own: draw them straight, the layer is made again once they rest.
        renderer_->drawEdgeLayer(edgeShift, frame);
        std::vector<NodeInstance> nodes;
        nodes.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            nodes.push_back(nodeInstance(i, true));
        renderer_->drawNodes(nodes, frame);
        nodeLayerDirty_ = true;
    } else {
        if (nodeLayerDirty_) {
            renderer_->clearNodeLayer();
            nodeCursor_ = 0;
            nodeLayerShift_ = layerShift;
            nodeShift = {};
            nodeLayerDirty_ = false;
        }
        if (nodeCursor_ < count) {
            addNodeChunk(layerShift);
            composedValid_ = false;
        }
        drawLayers(edgeShift, nodeShift);
        for (const QRectF& region : liveRegions())
            drawLiveRegion(region, edgeShift);
        renderer_->setClip({});
    }
    lastEdgeShift_ = edgeShift;
    lastNodeShift_ = nodeShift;
    paintText();
    if (edgeModel_ || nodeCursor_ < count)
        QMetaObject::invokeMethod(this, qOverload<>(&QWidget::update), Qt::QueuedConnection);
}

void ImpactGraphView::fitFillPart() {
    if (!fillClock_.isValid())
        return;
    // The frame's drawing runs until its picture is on screen, not only inside paintGL.
    const double ms = std::max(fillClock_.nsecsElapsed() / 1e6, 0.1);
    fillClock_.invalidate();
    const double factor = std::clamp(fillFrameMs / ms, 0.5, 2.0);
    fillPart_ = std::clamp(static_cast<int>(fillPart_ * factor), fillPartMin, fillPartMax);
}

void ImpactGraphView::drawLayers(QPointF edgeShift, QPointF nodeShift) {
    const GLuint frame = defaultFramebufferObject();
    const bool composedFits = composedValid_ && composedEdgeShift_ == edgeShift && composedNodeShift_ == nodeShift;
    // Flatten the layers once the picture holds still for a second frame; while it pans,
    // flattening every frame would only add a copy.
    if (!composedFits && edgeShift == lastEdgeShift_ && nodeShift == lastNodeShift_) {
        renderer_->composeLayers(edgeShift, nodeShift);
        composedValid_ = true;
        composedEdgeShift_ = edgeShift;
        composedNodeShift_ = nodeShift;
    }
    if (composedValid_ && composedEdgeShift_ == edgeShift && composedNodeShift_ == nodeShift) {
        renderer_->drawComposedLayers(frame);
        return;
    }
    renderer_->drawEdgeLayer(edgeShift, frame);
    renderer_->drawNodeLayer(nodeShift, frame);
}

QPointF ImpactGraphView::tooltipCenter() const {
    const std::optional<std::string>& id = animations_.tooltipId();
    if (!id)
        return {};
    const auto index = scene_.indexOf(*id);
    if (!index)
        return {};
    const double r = nodeRadius(*id, store_.selectedSymbolId(), nodeSizeFactor_);
    const QPointF target = tooltipPosition(scene_.shown(*index), r, QSizeF(size()));
    return animations_.tooltipCenter(target);
}

void ImpactGraphView::paintText() {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF visible = QRectF(rect()).adjusted(-150, -60, 150, 60);
    const QColor secondary = secondaryColor(palette());
    const auto& selected = store_.selectedSymbolId();
    const int count = static_cast<int>(scene_.nodes().size());
    const bool everyNodeLabelled = nodeLabelPlacement(false, 2 * nodeRadius({}, std::nullopt, nodeSizeFactor_)) !=
                                   NodeLabel::none;
    const auto paintLabel = [&](int index) {
        const std::string& id = scene_.id(index);
        const NodeInstance instance = nodeInstance(index, true);
        if (!visible.contains(instance.center))
            return;
        const bool isSelected = selected == id;
        const NodeLabel placement = nodeLabelPlacement(isSelected, instance.size);
        if (placement == NodeLabel::none)
            return;
        const QPointF shape = shapeOffset(index, instance.size);
        painter.save();
        painter.translate(scene_.shown(index));
        painter.scale(instance.scale, instance.scale);
        if (placement == NodeLabel::inside)
            paintInsideLabel(painter, shape, instance.size, symbolShortName(id));
        else
            paintBelowLabel(painter, shape, instance.size, symbolShortName(id), secondary);
        painter.restore();
    };
    if (everyNodeLabelled) {
        for (int i = 0; i < count; ++i)
            paintLabel(i);
    } else if (selected) {
        if (const auto index = scene_.indexOf(*selected))
            paintLabel(*index);
    }

    const auto& model = store_.ir();
    const std::optional<std::string>& tooltipId = animations_.tooltipId();
    if (tooltipId && animations_.tooltipOpacity() > 0 && model && scene_.indexOf(*tooltipId)) {
        const auto symbol = model->symbols.find(*tooltipId);
        if (symbol != model->symbols.end())
            paintTooltip(painter, tooltipCenter(),
                         {symbolShortName(symbol->first), QString::fromUtf8(toWord(symbol->second.kind)),
                          truncateMiddle(symbolFileRelPath(symbol->first), 22)},
                         animations_.tooltipOpacity());
    }
}

} // namespace lanternmoth
