#pragma once
// The nodes the impact graph draws, in id order, with where each is headed on the screen and
// where it is shown while it glides there. A pan moves every target by the same amount, so
// its glide is one offset shared by all nodes; a new arrangement or a zoom gives each node its
// own. Positions are looked up near the pointer through a grid over the laid-out points.
// What grows with the model (the nodes, the grid, the match with the picture shown) is made
// off the GUI thread as a SceneLayout, under the view's transform of the moment it was asked
// for; the screen points are made again only if the transform has changed by the time it is
// shown.

#include "graph/GraphPlacement.h"
#include "graph/NodeHitGrid.h"
#include "modeldata/SortedSymbols.h"
#include "graph/SpringAnimation.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lanternmoth {

struct SceneNode {
    /// The symbol's position in the scene's sorted symbols.
    std::size_t symbol = 0;
    QPointF laidOut;
    /// The laid-out point after the view's transform.
    QPointF target;
    SpringState glide;
};

/// The nodes of one arrangement: made on any thread, shown on the GUI thread.
struct SceneLayout {
    /// The model whose calls join the nodes; null without a model.
    std::shared_ptr<const ProjectIR> model;
    std::shared_ptr<const SortedSymbols> symbols;
    /// The transform the nodes' targets were made under.
    ViewTransform transform;
    /// At rest at their targets.
    std::vector<SceneNode> nodes;
    std::vector<int> nodeOfSymbol;
    /// The symbols of another model the nodes were matched to by id, and for each node the
    /// position of its id among them, -1 for none; null and empty when nothing was matched.
    std::shared_ptr<const SortedSymbols> matched;
    std::vector<int> matchedSymbol;
    NodeHitGrid grid;
};

/// The nodes of the symbols that have a laid-out point (`laidOut` holds one entry per symbol,
/// in the same order) under `transform`. With `glideFrom`, the symbols of the picture the nodes
/// will glide from, another model's nodes are matched to them by id.
SceneLayout sceneLayoutOf(std::shared_ptr<const ProjectIR> model, std::shared_ptr<const SortedSymbols> symbols,
                          const std::vector<QPointF>& laidOut, const ViewTransform& transform,
                          const std::shared_ptr<const SortedSymbols>& glideFrom = nullptr);

class GraphScene {
public:
    GraphScene();

    /// Shows `layout` under `transform`, in place of the nodes shown, which are freed on the
    /// disposal thread. A node that was already shown glides from where it is to its new
    /// target; a new one appears at its target. With `animate` off every node jumps.
    void show(SceneLayout layout, const ViewTransform& transform, bool animate);
    /// New targets for the same laid-out points (a zoom, a new centre): each node glides.
    void retarget(const ViewTransform& transform);
    /// Every target moved by `delta` screen points: the nodes follow together.
    void panBy(QPointF delta);
    /// Steps every glide; returns whether anything still moves.
    bool advance(double seconds);
    /// Ends every glide at once.
    void settle();

    bool nodesGliding() const { return anyGlide_; }
    const std::shared_ptr<const ProjectIR>& model() const { return model_; }
    const std::shared_ptr<const SortedSymbols>& symbols() const { return symbols_; }
    /// The part of every shown point that the shared pan glide contributes.
    QPointF sharedOffset() const { return sharedGlide_.offset; }

    const std::vector<SceneNode>& nodes() const { return nodes_; }
    const std::string& id(int index) const { return symbols_->ids[node(index).symbol]; }
    SymbolKind kind(int index) const { return symbols_->kinds[node(index).symbol]; }
    std::optional<int> indexOf(const std::string& id) const;
    QPointF shown(int index) const;
    /// The indices, ascending, of nodes whose shown point lies within `reach` screen points of
    /// `screen` along both axes (while no node glides on its own).
    std::vector<int> near(QPointF screen, double reach, const ViewTransform& transform) const;

private:
    const SceneNode& node(int index) const { return nodes_[static_cast<std::size_t>(index)]; }

    std::shared_ptr<const ProjectIR> model_;
    std::shared_ptr<const SortedSymbols> symbols_;
    std::vector<SceneNode> nodes_;
    /// The node of each symbol, -1 for a symbol without one.
    std::vector<int> nodeOfSymbol_;
    SpringState sharedGlide_;
    bool anyGlide_ = false;
    /// The grid over the laid-out points, and the zoom to make it again for once a zoom has
    /// made its cells a poor fit.
    mutable NodeHitGrid grid_;
    mutable std::optional<double> gridZoom_;
};

} // namespace lanternmoth
