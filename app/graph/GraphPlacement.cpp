/*
 * Works out where symbols are drawn, as a vector that runs parallel to the sorted ids, with NaN
 * for a symbol that has no point. Without a selection the base layout is scaled about the view's
 * centre. With one, the rings are filled in turn, and the NaN test keeps a later ring from moving
 * a symbol that an earlier one placed. ViewTransform maps such points to the screen and back.
 */
#include "graph/GraphPlacement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace lanternmoth {
namespace {

/// Half the smaller side less 70, never below 140, so the rings keep a usable size.
double ringBaseRadius(QSizeF size) {
    // A view of 800 by 600 gives 300 - 70 = 230; one of 300 by 300 would give 80 and gets 140.
    return std::max(std::min(size.width(), size.height()) * 0.5 - 70.0, 140.0);
}

QPointF onCircle(QPointF center, double radius, double angle) {
    return {center.x() + std::cos(angle) * radius, center.y() + std::sin(angle) * radius};
}

/// The first id at the angle `phase`; angles grow clockwise on the screen. Every id of the
/// ring takes its place, but only the model's ids that have none yet get a point.
void placeRing(std::vector<QPointF>& points, const SortedSymbols& symbols, const std::set<std::string>& ids,
               QPointF center, double radius, double phase) {
    // An empty set makes the step infinite, but the loop below then never uses it.
    const double step = 2.0 * std::numbers::pi / static_cast<double>(ids.size());
    std::size_t i = 0;
    for (const std::string& id : ids) {
        // The counter advances before the test below, so a skipped id leaves a gap: of four ids,
        // the third stays half a turn from the first even if the second is already placed.
        const double angle = step * static_cast<double>(i++) + phase;
        if (const auto at = symbols.find(id); at && !hasPoint(points[*at]))
            points[*at] = onCircle(center, radius, angle);
    }
}

void placeLevel(std::vector<QPointF>& points, const SortedSymbols& symbols, const ImpactLevels& levels,
                std::int64_t level, QPointF center, double radius, double phase) {
    if (const auto it = levels.find(level); it != levels.end())
        placeRing(points, symbols, it->second, center, radius, phase);
}

std::vector<QPointF> noPoints(std::size_t count) {
    // NaN serves as the mark because any finite point, (0, 0) included, could be a real position.
    const double none = std::numeric_limits<double>::quiet_NaN();
    return std::vector<QPointF>(count, QPointF(none, none));
}

std::vector<QPointF> scaledBaseLayout(const SortedSymbols& symbols, QPointF center, QSizeF size, double nodeRadius) {
    const double s = restingScale(size, nodeRadius);
    std::vector<QPointF> points = noPoints(symbols.ids.size());
    // Relies on basePoints having an entry for each id, in the same order.
    for (std::size_t i = 0; i < points.size(); ++i)
        if (const QPointF p = symbols.basePoints[i]; hasPoint(p))
            points[i] = QPointF(p.x() * s + center.x(), p.y() * s + center.y());
    return points;
}

// Reads the selection, the levels and the downstream set without checking them, so all three must
// be set; layoutPoints() checks only the selection.
std::vector<QPointF> radialLayout(const GraphPlacementInput& input, QPointF center) {
    const double R = ringBaseRadius(input.size);
    const SortedSymbols& symbols = *input.symbols;
    std::vector<QPointF> points = noPoints(symbols.ids.size());
    if (const auto selected = symbols.find(**input.selectedId))
        points[*selected] = center;
    // With R = 230 the levels get the radii 80.5, 138 and 195.5, and the downstream ring 110.4,
    // between levels 1 and 2. The differing phases turn the rings against each other, so their
    // first nodes do not line up.
    placeLevel(points, symbols, *input.impactLevels, 1, center, std::min(0.35 * R, 160.0), 0.0);
    placeLevel(points, symbols, *input.impactLevels, 2, center, std::min(0.6 * R, 300.0), 0.35);
    placeLevel(points, symbols, *input.impactLevels, 3, center, std::min(0.85 * R, 440.0), 0.7);
    placeRing(points, symbols, *input.downstream, center, std::min(0.48 * R, 240.0), -0.25);
    // The outer ring: every symbol still without a point, in id order.
    const auto others = static_cast<std::size_t>(std::count_if(points.begin(), points.end(),
                                                               [](QPointF p) { return !hasPoint(p); }));
    // The count has to be complete before the loop below starts to fill points. If nothing is left
    // over, the step is infinite but unused.
    const double step = 2.0 * std::numbers::pi / static_cast<double>(others);
    const double radius = std::min(R, 520.0);
    std::size_t i = 0;
    for (QPointF& p : points)
        if (!hasPoint(p))
            p = onCircle(center, radius, step * static_cast<double>(i++) + 0.15);
    return points;
}

} // namespace

std::vector<QPointF> layoutPoints(const GraphPlacementInput& input) {
    if (!input.symbols)
        return {};
    const SortedSymbols& symbols = *input.symbols;
    // Tested before the selection, so a selected symbol gets no rings either until there is a base
    // layout.
    if (std::none_of(symbols.basePoints.begin(), symbols.basePoints.end(), hasPoint))
        return noPoints(symbols.ids.size());
    const QPointF center(input.size.width() * 0.5, input.size.height() * 0.5);
    if (!input.selectedId || !*input.selectedId)
        return scaledBaseLayout(symbols, center, input.size, input.nodeRadius);
    return radialLayout(input, center);
}

double restingScale(QSizeF size, double nodeRadius) {
    // Scaling by the smaller side alone would put nodes at the bound half off the view.
    const double room = std::min(size.width(), size.height()) - 2.0 * nodeRadius;
    // In a view smaller than a node the room is negative; without the clamp the layout would be
    // mirrored, whereas 0 puts all points at the centre.
    return std::max(room, 0.0) / (2.0 * NodeLayout::bound);
}

QPointF ViewTransform::toScreen(QPointF p) const {
    // With the centre at 400, a pan of 10, no focus offset and zoom 2, the point 420 goes to 400 +
    // 30 * 2 = 460.
    return center + (p + focusOffset + pan - center) * zoom;
}

QPointF ViewTransform::toLaidOut(QPointF screen) const {
    // Undoes the steps in reverse order, so 460 gives 60 / 2 + 400 - 10 = 420 again. The zoom must
    // not be 0.
    return (screen - center) / zoom + center - focusOffset - pan;
}

QPointF tooltipPosition(QPointF anchor, double nodeRadius, QSizeF viewSize) {
    // The upper bound is applied last and wins when both cannot hold: in a view 200 wide, x is 60
    // whatever the anchor.
    return {std::min(viewSize.width() - 140.0, std::max(anchor.x(), 140.0)),
            std::min(viewSize.height() - 24.0, std::max(anchor.y() - nodeRadius - 44.0, 34.0))};
}

} // namespace lanternmoth
