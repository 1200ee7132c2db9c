/*
 * Keeps, for each drawn node, a target on the screen and a spring offset that carries it there. A
 * node is shown at its target plus its own offset plus the shared pan offset. Whatever moves a
 * target changes an offset by the opposite amount, so nothing jumps, and advance then steps the
 * offsets until they settle. The hit grid holds laid-out points, which a pan leaves alone.
 */
#include "GraphScene.h"

#include <algorithm>

namespace lanternmoth {
namespace {

/// Grid cells a little larger than the largest node, in screen points.
constexpr double gridCellPoints = 80;

} // namespace

void GraphScene::rebuild(const std::vector<std::string>& sortedIds, const ProjectIR& model,
                         const LaidOutPositions& laidOut, const ViewTransform& transform, bool animate) {
    std::vector<SceneNode> next;
    next.reserve(laidOut.size());
    std::unordered_map<std::string, int> nextIndex;
    nextIndex.reserve(laidOut.size());
    anyGlide_ = false;
    for (const std::string& id : sortedIds) {
        // Ids without a point or a symbol are skipped, so an index counts the kept nodes and is
        // not a position in sortedIds.
        const auto point = laidOut.find(id);
        const auto symbol = model.symbols.find(id);
        if (point == laidOut.end() || symbol == model.symbols.end())
            continue;
        SceneNode node{id, symbol->second.kind, point->second, transform.toScreen(point->second), {}};
        const auto previous = index_.find(id);
        if (animate && previous != index_.end()) {
            const SceneNode& old = nodes_[static_cast<std::size_t>(previous->second)];
            // The new offset keeps the shown point in place: target 100 with offset -10 and a new
            // target of 150 give -60, still 90. The velocity carries over, so a glide under way
            // does not stall.
            node.glide = {old.target + old.glide.offset - node.target, old.glide.velocity};
        } else {
            // Cancels the shared pan offset, so that a new node first shows right at its target.
            node.glide.offset = -sharedGlide_.offset;
        }
        anyGlide_ = anyGlide_ || !isSettled(node.glide);
        nextIndex.emplace(id, static_cast<int>(next.size()));
        next.push_back(std::move(node));
    }
    // Replaced only after the loop, which still looks up the old nodes through the old index.
    nodes_ = std::move(next);
    index_ = std::move(nextIndex);
    if (!animate)
        settle();
    rebuildGrid(transform.zoom);
}

void GraphScene::retarget(const ViewTransform& transform) {
    for (SceneNode& node : nodes_) {
        const QPointF target = transform.toScreen(node.laidOut);
        // A target that moves from 100 to 130 adds -30, which leaves the shown point where it was.
        node.glide.offset += node.target - target;
        node.target = target;
        anyGlide_ = anyGlide_ || !isSettled(node.glide);
    }
    rebuildGrid(transform.zoom);
}

void GraphScene::panBy(QPointF delta) {
    for (SceneNode& node : nodes_)
        node.target += delta;
    sharedGlide_.offset -= delta;
}

bool GraphScene::advance(double seconds) {
    if (anyGlide_) {
        // Cleared first and set again by each node still moving, so the flag drops once the last
        // one has settled.
        anyGlide_ = false;
        for (SceneNode& node : nodes_) {
            if (node.glide == SpringState{})
                continue;
            node.glide = advanceSpring(node.glide, nodeGlideSpring, seconds);
            // A settled glide becomes exactly the default state, because the tests for remaining
            // motion compare with that.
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
    const auto it = index_.find(id);
    return it == index_.end() ? std::nullopt : std::optional(it->second);
}

QPointF GraphScene::shown(int index) const {
    // The index is not checked; it must come from the current nodes, and a rebuild may give it to
    // another node.
    const SceneNode& node = nodes_[static_cast<std::size_t>(index)];
    return node.target + node.glide.offset + sharedGlide_.offset;
}

std::vector<int> GraphScene::near(QPointF screen, double reach, const ViewTransform& transform) const {
    // The grid knows nothing of the pan glide or the zoom, so both are taken out of the query: a
    // reach of 20 at zoom 2 searches 10 laid-out units. The candidates are then tested against
    // their shown points.
    const QPointF at = transform.toLaidOut(screen - sharedGlide_.offset);
    std::vector<int> found;
    for (int index : grid_.candidates(at, reach / transform.zoom)) {
        const QPointF d = shown(index) - screen;
        if (std::abs(d.x()) <= reach && std::abs(d.y()) <= reach)
            found.push_back(index);
    }
    std::sort(found.begin(), found.end());
    return found;
}

void GraphScene::rebuildGrid(double zoom) {
    std::vector<QPointF> points;
    points.reserve(nodes_.size());
    for (const SceneNode& node : nodes_)
        points.push_back(node.laidOut);
    // Dividing by the zoom keeps a cell 80 points wide on the screen, 40 laid-out units at zoom 2.
    // This is why a change of zoom needs a new grid.
    grid_.rebuild(points, gridCellPoints / zoom);
}

} // namespace lanternmoth
