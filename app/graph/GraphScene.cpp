#include "graph/GraphScene.h"

#include <algorithm>

namespace lanternmoth {
namespace {

/// Grid cells a little larger than the largest node, in screen points.
constexpr double gridCellPoints = 80;

} // namespace

GraphScene::GraphScene() : symbols_(std::make_shared<const SortedSymbols>()) {}

void GraphScene::rebuild(std::shared_ptr<const SortedSymbols> symbols, const std::vector<QPointF>& laidOut,
                         const ViewTransform& transform, bool animate) {
    const std::size_t count = symbols->ids.size();
    std::vector<SceneNode> next;
    std::vector<int> nextNodeOf(count, -1);
    next.reserve(count);
    // The same symbols keep their positions; another model's are matched by id.
    const bool sameSymbols = symbols == symbols_;
    const auto previous = [&](std::size_t i) -> int {
        if (sameSymbols)
            return nodeOfSymbol_[i];
        const auto at = symbols_->find(symbols->ids[i]);
        return at ? nodeOfSymbol_[*at] : -1;
    };
    anyGlide_ = false;
    for (std::size_t i = 0; i < count && i < laidOut.size(); ++i) {
        if (!hasPoint(laidOut[i]))
            continue;
        SceneNode node{i, laidOut[i], transform.toScreen(laidOut[i]), {}};
        const int old = animate ? previous(i) : -1;
        if (old >= 0) {
            const SceneNode& was = nodes_[static_cast<std::size_t>(old)];
            node.glide = {was.target + was.glide.offset - node.target, was.glide.velocity};
        } else {
            node.glide.offset = -sharedGlide_.offset;
        }
        anyGlide_ = anyGlide_ || !isSettled(node.glide);
        nextNodeOf[i] = static_cast<int>(next.size());
        next.push_back(node);
    }
    nodes_ = std::move(next);
    nodeOfSymbol_ = std::move(nextNodeOf);
    symbols_ = std::move(symbols);
    if (!animate)
        settle();
    gridZoom_ = transform.zoom;
}

void GraphScene::retarget(const ViewTransform& transform) {
    for (SceneNode& node : nodes_) {
        const QPointF target = transform.toScreen(node.laidOut);
        node.glide.offset += node.target - target;
        node.target = target;
        anyGlide_ = anyGlide_ || !isSettled(node.glide);
    }
    gridZoom_ = transform.zoom;
}

void GraphScene::panBy(QPointF delta) {
    for (SceneNode& node : nodes_)
        node.target += delta;
    sharedGlide_.offset -= delta;
}

bool GraphScene::advance(double seconds) {
    if (anyGlide_) {
        anyGlide_ = false;
        for (SceneNode& node : nodes_) {
            if (node.glide == SpringState{})
                continue;
            node.glide = advanceSpring(node.glide, nodeGlideSpring, seconds);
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
    if (!at || nodeOfSymbol_[*at] < 0)
        return std::nullopt;
    return nodeOfSymbol_[*at];
}

QPointF GraphScene::shown(int index) const {
    const SceneNode& node = nodes_[static_cast<std::size_t>(index)];
    return node.target + node.glide.offset + sharedGlide_.offset;
}

std::vector<int> GraphScene::near(QPointF screen, double reach, const ViewTransform& transform) const {
    const QPointF at = transform.toLaidOut(screen - sharedGlide_.offset);
    std::vector<int> found;
    if (gridZoom_) {
        // Made when first asked: most arrangements are replaced before the pointer moves.
        std::vector<QPointF> points;
        points.reserve(nodes_.size());
        for (const SceneNode& node : nodes_)
            points.push_back(node.laidOut);
        grid_.rebuild(points, gridCellPoints / *gridZoom_);
        gridZoom_.reset();
    }
    for (int index : grid_.candidates(at, reach / transform.zoom)) {
        const QPointF d = shown(index) - screen;
        if (std::abs(d.x()) <= reach && std::abs(d.y()) <= reach)
            found.push_back(index);
    }
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace lanternmoth
