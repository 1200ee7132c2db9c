#pragma once
// One arrangement of the impact graph: where every node goes for a model, a selection and a
// view size, with the picks its looks are made from. It is made from copies of the store's
// state, so that a worker can make it while the GUI thread keeps showing the previous one.

#include "graph/EdgeStyle.h"
#include "graph/GraphScene.h"
#include "ImpactEngine.h"

#include <QSizeF>

#include <memory>
#include <optional>
#include <set>
#include <string>

namespace lanternmoth {

/// What picks nodes out of one picture: the selection, its impact levels (as the store keeps
/// them and as an index by id) and the selection's downstream callees.
struct GraphPicks {
    std::optional<std::string> selectedId;
    ImpactLevels impactLevels;
    LevelIndex levels;
    std::set<std::string> downstream;
};

struct ArrangementRequest {
    std::shared_ptr<const ProjectIR> model;
    std::shared_ptr<const SortedSymbols> symbols;
    /// The level index is left empty: the arrangement makes it.
    GraphPicks picks;
    QSizeF size;
    /// The radius of a node that is not selected, in points.
    double nodeRadius = 0;
    /// The view's transform; its centre is made the centre of `size`.
    ViewTransform transform;
    /// Whether the nodes glide to their new places, from the picture with `glideFrom`'s symbols.
    bool animate = false;
    std::shared_ptr<const SortedSymbols> glideFrom;
};

struct GraphArrangement {
    GraphPicks picks;
    /// Its transform has the centre of the view the nodes were placed for.
    SceneLayout layout;
    bool animate = false;
};

/// What the request holds moves into the arrangement.
GraphArrangement arrangeGraph(ArrangementRequest request);

} // namespace lanternmoth
