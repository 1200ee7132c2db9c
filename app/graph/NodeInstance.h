#pragma once
// One node shape as the graph's shader draws it, and the square it covers on the screen.

#include "ImpactGraph.h"

#include <QColor>
#include <QPointF>
#include <QRectF>

namespace lanternmoth {

struct NodeInstance {
    /// The centre of the shape in view points.
    QPointF center;
    double size = 36;
    SymbolKind kind = SymbolKind::function;
    double lineWidth = 1;
    /// Colours with the node's opacity already applied.
    QColor fill;
    QColor stroke;
    /// The red glow of the selected node and the white glow of the hovered one, 0 to 1.
    double selectedGlow = 0;
    double hoverGlow = 0;
    /// The hover enlargement about the centre.
    double scale = 1;
};

/// Gaussian spreads of the two glows: half their shadow radii (14 and 10 points). The shader
/// is given these, and the quad a node is drawn on reaches three of them past the outline.
inline constexpr double selectedGlowSigma = 7.0;
inline constexpr double hoverGlowSigma = 5.0;

/// Half the side of the quad a node is drawn on, before its scale.
double nodeQuadHalfExtent(const NodeInstance& node);
/// The square, in view points, that a node shape with its outline and glows covers.
QRectF nodeInstanceBounds(const NodeInstance& node);

} // namespace lanternmoth
