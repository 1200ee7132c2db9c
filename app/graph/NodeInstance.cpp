/*
 * Sizes the square around a node shape so that its outline and glow fit inside.
 */
#include "graph/NodeInstance.h"

namespace lanternmoth {
namespace {

double glowReach(const NodeInstance& node) {
    if (node.selectedGlow > 0)
        return 3.0 * selectedGlowSigma;
    return node.hoverGlow > 0 ? 3.0 * hoverGlowSigma : 0.0;
}

} // namespace

// Half the outline lies outside the shape: a selected 36-point node with line width 1 gives 18 +
// 0.5 + 21 + 2 = 41.5.
double nodeQuadHalfExtent(const NodeInstance& node) {
    return node.size * 0.5 + node.lineWidth * 0.5 + glowReach(node) + 2.0;
}

QRectF nodeInstanceBounds(const NodeInstance& node) {
    const double e = nodeQuadHalfExtent(node) * node.scale;
    return {node.center.x() - e, node.center.y() - e, 2 * e, 2 * e};
}

} // namespace lanternmoth
