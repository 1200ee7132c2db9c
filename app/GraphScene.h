#pragma once
// The nodes the impact graph draws, in id order, with where each is headed on the screen and
// where it is shown while it glides there. A pan moves every target by the same amount, so
// its glide is one offset shared by all nodes; a new arrangement or a zoom gives each node its
// own. Positions are looked up near the pointer through a grid over the laid-out points.

#include "GraphPlacement.h"
#include "ImpactGraph.h"
#include "NodeHitGrid.h"
#include "SpringAnimation.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace lanternmoth {

struct SceneNode {
    std::string id;
    SymbolKind kind = SymbolKind::function;
    QPointF laidOut;
    /// The laid-out point after the view's transform.
    QPointF target;
    SpringState glide;
};

class GraphScene {
public:
    /// Takes the ids of `sortedIds` that have a laid-out point. A node that was already shown
    /// glides from where it is to its new target; a new one appears at its target. With
    /// `animate` off every node jumps.
    void rebuild(const std::vector<std::string>& sortedIds, const ProjectIR& model, const LaidOutPositions& laidOut,
                 const ViewTransform& transform, bool animate);
    /// New targets for the same laid-out points (a zoom, a new centre): each node glides.
    void retarget(const ViewTransform& transform);
    /// Every target moved by `delta` screen points: the nodes follow together.
    void panBy(QPointF delta);
    /// Steps every glide; returns whether anything still moves.
    bool advance(double seconds);
    /// Ends every glide at once.
    void settle();

    bool nodesGliding() const { return anyGlide_; }
    /// The part of every shown point that the shared pan glide contributes.
    QPointF sharedOffset() const { return sharedGlide_.offset; }

    const std::vector<SceneNode>& nodes() const { return nodes_; }
    std::optional<int> indexOf(const std::string& id) const;
    QPointF shown(int index) const;
    /// The indices, ascending, of nodes whose shown point lies within `reach` screen points of
    /// `screen` along both axes (while no node glides on its own).
    std::vector<int> near(QPointF screen, double reach, const ViewTransform& transform) const;

private:
    void rebuildGrid(double zoom);

    std::vector<SceneNode> nodes_;
    std::unordered_map<std::string, int> index_;
    SpringState sharedGlide_;
    bool anyGlide_ = false;
    NodeHitGrid grid_;
};

} // namespace lanternmoth
