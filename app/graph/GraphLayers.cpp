#include "graph/GraphLayers.h"

#include "graph/EdgeStyle.h"
#include "graph/GraphAnimations.h"
#include "graph/GraphScene.h"
#include "graph/NodeLooks.h"
#include "store/ProjectStore.h"

#include <algorithm>
#include <cmath>

namespace lanternmoth {
namespace {

/// Software OpenGL needs seconds for a few hundred thousand edges or node shapes, so a large
/// graph fills its layers a part at a time instead of holding the window still until it is
/// done. Each part adds as many symbols' edges and as many nodes as take about this long to
/// draw: little in the frames of an animation, so that the pulse, the hover and the glides that
/// run while a new selection fills its layers stay near the cost of a still frame, and more at
/// rest, where the parts are added back to back between the frames, so that the picture is soon
/// complete; even then a part stays well within a 60 Hz frame, so that a click or a key that
/// comes meanwhile waits no longer than one frame.
constexpr double animatingFillMs = 2;
constexpr double restingFillMs = 10;
/// Small, so that a part in an animation's frame keeps to its time where drawing is slow: a
/// floor of 50 symbols took 2 ms and more on its own.
constexpr int fillPartMin = 10;
/// The first part at rest, before any part has shown how fast parts are drawn: about the
/// resting time at the node rate measured on software OpenGL (some 45 nodes a millisecond).
constexpr int firstFillPart = 500;
constexpr int fillPartMax = 200000;

double farthest(QPointF shift) { return std::max(std::abs(shift.x()), std::abs(shift.y())); }

} // namespace

GraphLayers::GraphLayers(const ProjectStore& store, const GraphScene& scene, const NodeLooks& looks,
                         const GraphAnimations& animations)
    : store_(store), scene_(scene), looks_(looks), animations_(animations), fillRate_(firstFillPart / restingFillMs) {}

GraphLayers::~GraphLayers() = default;

void GraphLayers::initialize(QSize viewSize, double devicePixelRatio) {
    renderer_ = std::make_unique<GraphRenderer>();
    renderer_->initialize();
    renderer_->resize(viewSize, devicePixelRatio);
    renderer_->prepareDrawing();
}

void GraphLayers::resize(QSize viewSize, double devicePixelRatio) {
    renderer_->resize(viewSize, devicePixelRatio);
    composedValid_ = false;
}

void GraphLayers::release() { renderer_.reset(); }

bool GraphLayers::draw(const Frame& frame) {
    markStaleLayers(frame.transform);
    // At rest a frame adds only the first part of a new pass, so that something shows at once;
    // the view adds the others between frames, which keeps every frame light.
    if (frame.animating || edgesDirty_ || (nodeLayerDirty_ && !scene_.nodesGliding()))
        addParts(frame);
    present(frame);
    return filling();
}

bool GraphLayers::fill(const Frame& frame) {
    markStaleLayers(frame.transform);
    addParts(frame);
    return filling();
}

bool GraphLayers::filling() const {
    return edgesDirty_ || edgeModel_ || nodeLayerDirty_ || nodeCursor_ < static_cast<int>(scene_.nodes().size());
}

QPointF GraphLayers::edgeShift(const ViewTransform& transform) const {
    return (transform.pan - edgePan_) * transform.zoom;
}

QPointF GraphLayers::nodeLayerShift(const ViewTransform& transform) const {
    return transform.pan * transform.zoom + scene_.sharedOffset();
}

void GraphLayers::markStaleLayers(const ViewTransform& transform) {
    if (farthest(edgeShift(transform)) > renderer_->layerMargin())
        edgesDirty_ = true;
    if (farthest(nodeLayerShift(transform) - nodeLayerShift_) > renderer_->layerMargin())
        nodeLayerDirty_ = true;
}

void GraphLayers::addParts(const Frame& frame) {
    fillPart_ = std::clamp(static_cast<int>(fillRate_ * (frame.animating ? animatingFillMs : restingFillMs)),
                           fillPartMin, fillPartMax);
    QElapsedTimer fillClock;
    fillClock.start();
    double fillMs = 0;
    int filled = 0;
    if (edgesDirty_) {
        startEdgePass(frame);
        edgesDirty_ = false;
        composedValid_ = false;
    }
    if (edgeModel_) {
        filled = addEdgeChunk(frame);
        composedValid_ = false;
        fillMs += finishedFill(fillClock);
    }
    // While every node glides on its own they are drawn straight; the layer is made once they rest.
    if (!scene_.nodesGliding()) {
        const QPointF layerShift = nodeLayerShift(frame.transform);
        if (nodeLayerDirty_) {
            renderer_->clearNodeLayer();
            nodeCursor_ = 0;
            nodeLayerShift_ = layerShift;
            nodeLayerDirty_ = false;
            composedValid_ = false;
        }
        if (nodeCursor_ < static_cast<int>(scene_.nodes().size())) {
            fillClock.restart();
            filled = std::max(filled, addNodeChunk(layerShift));
            composedValid_ = false;
            fillMs += finishedFill(fillClock);
        }
    }
    if (filled > 0)
        fitFillPart(filled, fillMs);
}

void GraphLayers::present(const Frame& frame) {
    const QPointF edgeShift = this->edgeShift(frame.transform);
    const QPointF nodeShift = nodeLayerShift(frame.transform) - nodeLayerShift_;
    if (scene_.nodesGliding()) {
        renderer_->drawEdgeLayer(edgeShift, frame.framebuffer);
        const int count = static_cast<int>(scene_.nodes().size());
        std::vector<NodeInstance> nodes;
        nodes.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            nodes.push_back(looks_.instance(i, true));
        renderer_->drawNodes(nodes, frame.framebuffer);
        nodeLayerDirty_ = true;
    } else {
        drawLayers(edgeShift, nodeShift, frame.framebuffer, !filling());
        for (const QRectF& region : liveRegions())
            drawLiveRegion(region, edgeShift, frame);
        renderer_->setClip({});
    }
    lastEdgeShift_ = edgeShift;
    lastNodeShift_ = nodeShift;
}

double GraphLayers::finishedFill(const QElapsedTimer& clock) {
    // Software OpenGL draws when the drawing is waited for; the wait is what the part cost.
    renderer_->finish();
    return clock.nsecsElapsed() / 1e6;
}

void GraphLayers::fitFillPart(int added, double ms) {
    // A part that overran its time is followed at once by one that fits; growth is held to
    // twice per part, so that one quick part does not make the next one long.
    const double rate = added / std::max(ms, 0.1);
    fillRate_ = std::min(rate, fillRate_ * 2.0);
}

void GraphLayers::startEdgePass(const Frame& frame) {
    renderer_->clearEdgeLayer(frame.background);
    edgeModel_ = scene_.nodes().empty() ? nullptr : scene_.model();
    if (edgeModel_)
        edgeCursor_ = edgeModel_->symbols.begin();
    edgePan_ = frame.transform.pan;
}

int GraphLayers::addEdgeChunk(const Frame& frame) {
    edgeMesh_.clear();
    const ViewTransform& transform = frame.transform;
    const auto& nodes = scene_.nodes();
    const auto& selected = looks_.selectedId();
    const LevelIndex& levels = looks_.levels();
    const auto endOf = [&](const std::string& id) { return edgeEnd(id, selected, levels, looks_.downstream()); };
    const bool diff = store_.diffModeEnabled() && !store_.diffAddedEdges().empty();
    const EdgeStyleSettings settings{frame.edgeOpacityPref, frame.secondary};
    // Targets have moved with any pan since the pass began; the layer keeps its first origin.
    const QPointF origin = QPointF(renderer_->layerMargin(), renderer_->layerMargin()) -
                           (transform.pan - edgePan_) * transform.zoom;
    const auto symbolsEnd = edgeModel_->symbols.end();
    int n = 0;
    for (; n < fillPart_ && edgeCursor_ != symbolsEnd; ++n, ++edgeCursor_) {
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
                b = transform.toScreen(transform.center) + origin;
            else
                continue;
            if (std::hypot(b.x() - a.x(), b.y() - a.y()) < 1e-6)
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
    return n;
}

int GraphLayers::addNodeChunk(QPointF layerShift) {
    const int count = static_cast<int>(scene_.nodes().size());
    const int last = std::min(count, nodeCursor_ + fillPart_);
    // Nodes go in in id order, so a later id still lies over an earlier one.
    const QPointF moved = layerShift - nodeLayerShift_;
    std::vector<NodeInstance> nodes;
    nodes.reserve(static_cast<std::size_t>(last - nodeCursor_));
    for (int i = nodeCursor_; i < last; ++i) {
        nodes.push_back(looks_.instance(i, false));
        nodes.back().center -= moved;
    }
    renderer_->addToNodeLayer(nodes);
    const int added = last - nodeCursor_;
    nodeCursor_ = last;
    return added;
}

void GraphLayers::drawLayers(QPointF edgeShift, QPointF nodeShift, GLuint framebuffer, bool complete) {
    const bool composedFits = composedValid_ && composedEdgeShift_ == edgeShift && composedNodeShift_ == nodeShift;
    // Flatten the layers once they are complete and the picture holds still for a second
    // frame; while they fill or the picture pans, flattening every frame would only add a copy.
    if (!composedFits && complete && edgeShift == lastEdgeShift_ && nodeShift == lastNodeShift_) {
        renderer_->composeLayers(edgeShift, nodeShift);
        composedValid_ = true;
        composedEdgeShift_ = edgeShift;
        composedNodeShift_ = nodeShift;
    }
    if (composedValid_ && composedEdgeShift_ == edgeShift && composedNodeShift_ == nodeShift) {
        renderer_->drawComposedLayers(framebuffer);
        return;
    }
    renderer_->drawEdgeLayer(edgeShift, framebuffer);
    renderer_->drawNodeLayer(nodeShift, framebuffer);
}

std::vector<QRectF> GraphLayers::liveRegions() const {
    std::vector<QRectF> regions;
    const auto addRegion = [&](const std::string& id) {
        if (const auto index = scene_.indexOf(id))
            regions.push_back(nodeInstanceBounds(looks_.instance(*index, true))
                                  .united(nodeInstanceBounds(looks_.instance(*index, false)))
                                  .adjusted(-1, -1, 1, 1));
    };
    for (const std::string& id : animations_.hoverAnimatedIds())
        addRegion(id);
    if (animations_.selectionPulse() > 0 && looks_.selectedId())
        addRegion(*looks_.selectedId());
    return regions;
}

void GraphLayers::drawLiveRegion(const QRectF& region, QPointF edgeShift, const Frame& frame) {
    const double reach = std::hypot(region.width(), region.height()) * 0.5 + looks_.maxReach();
    std::vector<NodeInstance> nodes;
    for (int index : scene_.near(region.center(), reach, frame.transform)) {
        NodeInstance instance = looks_.instance(index, true);
        if (nodeInstanceBounds(instance).intersects(region))
            nodes.push_back(instance);
    }
    renderer_->setClip(region);
    renderer_->drawEdgeLayer(edgeShift, frame.framebuffer);
    renderer_->drawNodes(nodes, frame.framebuffer, region);
}

} // namespace lanternmoth
