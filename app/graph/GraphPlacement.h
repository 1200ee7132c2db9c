#pragma once
// Where the impact graph draws each symbol: the normalised layout scaled to the view while
// nothing is selected, rings around the selected symbol otherwise, and the view's own
// transform (focus offset, pan, zoom) on top.

#include "ImpactEngine.h"
#include "ImpactGraph.h"
#include "modeldata/NodeLayout.h"
#include "modeldata/SortedSymbols.h"

#include <QPointF>
#include <QSizeF>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace lanternmoth {

struct GraphPlacementInput {
    /// The model's symbols; null without a model.
    const SortedSymbols* symbols = nullptr;
    const std::optional<std::string>* selectedId = nullptr;
    const ImpactLevels* impactLevels = nullptr;
    const std::set<std::string>* downstream = nullptr;
    QSizeF size;
    /// The radius of a node that is not selected, in points.
    double nodeRadius = 0;
};

/// The point of each of the model's symbols in view coordinates (top left origin, y down),
/// before the transform, by its position in id order; NaN for a symbol without one. None
/// without a model or base layout. Without a selection the base layout's whole bound, node
/// radius included, fits the view (`restingScale`). With a selection the selected id sits in the centre, then
/// the rings level 1, 2, 3, downstream and "everything else" are placed, the first placement
/// of an id winning; ids the model lacks take their places on the rings but get no point.
std::vector<QPointF> layoutPoints(const GraphPlacementInput& input);

/// Points per unit of the base layout while nothing is selected: a node anywhere within the
/// layout's bound, radius included, lies inside a view of `size`.
double restingScale(QSizeF size, double nodeRadius);

/// Zoom scales about the view's centre and the pan is added before it, so a pan of one point
/// moves the picture by `zoom` points.
struct ViewTransform {
    QPointF center;
    QPointF focusOffset;
    QPointF pan;
    double zoom = 1.0;

    QPointF toScreen(QPointF laidOut) const;
    /// The inverse of `toScreen`.
    QPointF toLaidOut(QPointF screen) const;
    bool operator==(const ViewTransform&) const = default;
};

/// Where the hover tooltip's centre goes: 44 points above the node's top, kept 140 points
/// from the sides, at least 34 from the top and 24 from the bottom of the view.
QPointF tooltipPosition(QPointF anchor, double nodeRadius, QSizeF viewSize);

inline constexpr double minimumZoom = 0.3;
inline constexpr double maximumZoom = 3.0;

} // namespace lanternmoth
