#pragma once
// The symbols of one model in ascending id order, with what the graph and the list need of each
// at hand by position: its kind and its point in the normalised layout. Made once per scan, off
// the GUI thread, and shared read-only from then on.

#include "ImpactGraph.h"
#include "modeldata/NodeLayout.h"

#include <QPointF>

#include <optional>
#include <string>
#include <vector>

namespace lanternmoth {

struct SortedSymbols {
    std::vector<std::string> ids;
    std::vector<SymbolKind> kinds;
    /// The point of each id in the normalised layout; NaN for an id the layout lacks.
    std::vector<QPointF> basePoints;

    /// The position of `id` in `ids`; none when the model has no such symbol.
    std::optional<std::size_t> find(const std::string& id) const;
};

SortedSymbols sortedSymbolsOf(const ProjectIR& model, const NodePositions& positions);
/// With the model's own layout (NodeLayout::computeForceLayout). Beyond the force layout's
/// limit the circle's points are set by position, so that a large model is sorted once and
/// its ids are not copied into a map first.
SortedSymbols laidOutSymbolsOf(const ProjectIR& model);
/// The layout as a map from id to point, leaving out the ids without one.
NodePositions positionsOf(const SortedSymbols& sorted);

/// Whether a point stands for a place, not for "none" (NaN).
inline bool hasPoint(QPointF p) { return p.x() == p.x(); }

} // namespace lanternmoth
