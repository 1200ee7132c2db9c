/*
 * Holds the drawn nodes and moves them between arrangements with springs. sceneLayoutOf builds the
 * nodes, the symbol lookup and the grid; show swaps them in and, when animating, turns the way
 * from each old place to the new target into a glide offset. A node is shown at its target plus
 * its own offset plus the shared pan offset, and retarget and panBy take a target's move back out
 * of an offset, so that the picture starts from where it was. advance then brings the offsets to
 * rest.
 */
#include "graph/GraphScene.h"

#include "Support/BackgroundDisposal.h"

#include <algorithm>

namespace lanternmoth {
namespace {

/// Grid cells a little larger than the largest node, in screen points.
constexpr double gridCellPoints = 80;

// One point per node in node order, so the indices the grid gives back are node indices, not
// symbol positions.
std::vector<QPointF> laidOutPoints(const std::vector<SceneNode>& nodes) {
    std::vector<QPointF> points;
    points.reserve(nodes.size());
    for (const SceneNode& node : nodes)
        points.push_back(node.laidOut);
    return points;
}

} // namespace

SceneLayout sceneLayoutOf(std::shared_ptr<const ProjectIR> model, std::shared_ptr<const SortedSymbols> symbols,
                          const std::vector<QPointF>& laidOut, const ViewTransform& transform,
                          const std::shared_ptr<const SortedSymbols>& glideFrom) {
    const std::size_t count = symbols->ids.size();
    SceneLayout layout{std::move(model), std::move(symbols), transform, {}, std::vector<int>(count, -1), {}, {}, {}};
    layout.nodes.reserve(count);
    for (std::size_t i = 0; i < count && i < laidOut.size(); ++i) {
        // A symbol without a point keeps -1 and later nodes close the gap: if the second of three
        // has none, nodeOfSymbol is 0, -1, 1. Symbols past the end of laidOut get no node either.
        if (!hasPoint(laidOut[i]))
            continue;
        layout.nodeOfSymbol[i] = static_cast<int>(layout.nodes.size());
        layout.nodes.push_back({i, laidOut[i], transform.toScreen(laidOut[i]), {}});
    }
    // The same symbols need no match: a node's symbol is its own position there.
    if (glideFrom && glideFrom != layout.symbols) {
        layout.matched = glideFrom;
        layout.matchedSymbol.reserve(layout.nodes.size());
        for (const SceneNode& node : layout.nodes) {
            const auto at = glideFrom->find(layout.symbols->ids[node.symbol]);
            layout.matchedSymbol.push_back(at ? static_cast<int>(*at) : -1);
        }
    }
    // Cells are measured in laid-out units: at zoom 2 they are 40 wide, which is 80 on the screen.
    layout.grid.rebuild(laidOutPoints(layout.nodes), gridCellPoints / transform.zoom);
    return layout;
}

GraphScene::GraphScene() : symbols_(std::make_shared<const SortedSymbols>()) {}

void GraphScene::show(SceneLayout layout, const ViewTransform& transform, bool animate) {
    // A layout matched to another picture than the one shown finds no node to glide from.
    const bool sameSymbols = layout.symbols == symbols_;
    const bool matched = layout.matched && layout.matched == symbols_;
    // Finds a node's index in the picture still shown, or -1. Symbol positions carry over just
    // when both pictures hold the very same symbols object; otherwise the match by id leads there.
    const auto previous = [&](std::size_t index, const SceneNode& node) -> int {
        if (sameSymbols)
            return nodeOfSymbol_[node.symbol];
        const int symbol = matched ? layout.matchedSymbol[index] : -1;
        return symbol >= 0 ? nodeOfSymbol_[static_cast<std::size_t>(symbol)] : -1;
    };
    // Nodes that jump need no pass over them unless a pan or a zoom came meanwhile.
    const bool retarget = !(layout.transform == transform);
    anyGlide_ = false;
    for (std::size_t i = 0; (animate || retarget) && i < layout.nodes.size(); ++i) {
        SceneNode& node = layout.nodes[i];
        if (retarget)
            node.target = transform.toScreen(node.laidOut);
        if (!animate)
            continue;
        if (const int old = previous(i, node); old >= 0) {
            const SceneNode& was = nodes_[static_cast<std::size_t>(old)];
            // Keeps the node where it is: one at target 100 with offset 5 and a new target of 140
            // gets -35 and still shows at 105. The velocity carries over, so an interrupted glide
            // does not stop short.
            node.glide = {was.target + was.glide.offset - node.target, was.glide.velocity};
        } else {
            // Cancels the shared offset that shown adds, so a new node starts at its target even
            // during a pan.
            node.glide.offset = -sharedGlide_.offset;
        }
        anyGlide_ = anyGlide_ || !isSettled(node.glide);
    }
    // A leftover pan glide would still show the jumping nodes away from their targets.
    if (!animate)
        sharedGlide_ = {};
    // Freeing the nodes of a large model takes milliseconds.
    disposeInBackground([nodes = std::exchange(nodes_, std::move(layout.nodes)),
                         nodeOf = std::exchange(nodeOfSymbol_, std::move(layout.nodeOfSymbol)),
                         grid = std::exchange(grid_, std::move(layout.grid))] {});
    symbols_ = std::move(layout.symbols);
    model_ = std::move(layout.model);
    // The grid that came with the layout replaces any rebuild that a zoom had left waiting.
    gridZoom_.reset();
}

void GraphScene::retarget(const ViewTransform& transform) {
    for (SceneNode& node : nodes_) {
        const QPointF target = transform.toScreen(node.laidOut);
        // Takes the target's move back out of the offset, so the shown point stays put until
        // advance runs.
        node.glide.offset += node.target - target;
        node.target = target;
        anyGlide_ = anyGlide_ || !isSettled(node.glide);
    }
    gridZoom_ = transform.zoom;
}

void GraphScene::panBy(QPointF delta) {
    for (SceneNode& node : nodes_)
        node.target += delta;
    // A pan of 30 adds 30 to the targets and takes 30 off here, so nothing moves yet; one spring
    // then carries the nodes along together.
    sharedGlide_.offset -= delta;
}

bool GraphScene::advance(double seconds) {
    if (anyGlide_) {
        // Found anew from the nodes below, so it drops once the last one settles.
        anyGlide_ = false;
        for (SceneNode& node : nodes_) {
            if (node.glide == SpringState{})
                continue;
            node.glide = advanceSpring(node.glide, nodeGlideSpring, seconds);
            // Set to exactly zero, since the comparison above skips a node just when its state is
            // zero.
            if (isSettled(node.glide))
                node.glide = {};
            else
                anyGlide_ = true;
        }
    }
    if (sharedGlide_ != SpringState{}) {
        sharedGlide_ = advanceSpring(sharedGlide_, nodeGlideSpring, seconds);
        if (isSettled(sharedGlide_))
            sharedGlide_ = {};
    }
    return anyGlide_ || sharedGlide_ != SpringState{};
}

void GraphScene::settle() {
    for (SceneNode& node : nodes_)
        node.glide = {};
    sharedGlide_ = {};
    anyGlide_ = false;
}

std::optional<int> GraphScene::indexOf(const std::string& id) const {
    const auto at = symbols_->find(id);
    // An unknown id and a symbol without a point both have no index.
    if (!at || nodeOfSymbol_[*at] < 0)
        return std::nullopt;
    return nodeOfSymbol_[*at];
}

QPointF GraphScene::shown(int index) const {
    const SceneNode& node = nodes_[static_cast<std::size_t>(index)];
    return node.target + node.glide.offset + sharedGlide_.offset;
}

std::vector<int> GraphScene::near(QPointF screen, double reach, const ViewTransform& transform) const {
    // The grid knows nothing of the pan glide, so the shared offset comes off before the lookup.
    const QPointF at = transform.toLaidOut(screen - sharedGlide_.offset);
    std::vector<int> found;
    if (gridZoom_) {
        // Made again when first asked after a zoom: zooms come in runs.
        grid_.rebuild(laidOutPoints(nodes_), gridCellPoints / *gridZoom_);
        gridZoom_.reset();
    }
    // The grid gives candidates by laid-out point; the shown point decides.
    for (int index : grid_.candidates(at, reach / transform.zoom)) {
        const QPointF d = shown(index) - screen;
        if (std::abs(d.x()) <= reach && std::abs(d.y()) <= reach)
            found.push_back(index);
    }
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace lanternmoth
