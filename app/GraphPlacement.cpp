/*
 * Places the graph's nodes in the view and maps between laid-out and screen points. Without a
 * selection the stored base layout is scaled to the view; with one, the selected node sits in the
 * centre and the others go on rings around it. ViewTransform then applies focus, pan and zoom on
 * top.
 */
#include "GraphPlacement.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace lanternmoth {
namespace {

/// Half the smaller side less 70, never below 140, so the rings keep a usable size.
double ringBaseRadius(QSizeF size) {
    // A view of 800 by 600 gives 230; one of 400 by 400 would give 130 and gets 140.
    return std::max(std::min(size.width(), size.height()) * 0.5 - 70.0, 140.0);
}

/// The first id at the angle `phase`; angles grow clockwise on the screen.
LaidOutPositions ringPositions(const std::vector<std::string>& ids, QPointF center, double radius, double phase) {
    LaidOutPositions ring;
    ring.reserve(ids.size());
    // With no ids this floating-point division has no finite result, but the loop then never uses
    // it.
    const double step = 2.0 * std::numbers::pi / static_cast<double>(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const double angle = step * static_cast<double>(i) + phase;
        ring.emplace(ids[i], QPointF(center.x() + std::cos(angle) * radius, center.y() + std::sin(angle) * radius));
    }
    return ring;
}

std::vector<std::string> sortedIds(const std::set<std::string>& ids) { return {ids.begin(), ids.end()}; }

std::vector<std::string> levelIds(const ImpactLevels& levels, std::int64_t level) {
    const auto it = levels.find(level);
    return it == levels.end() ? std::vector<std::string>{} : sortedIds(it->second);
}

/// Adds the points of `ring` whose ids have none yet.
void mergeFirstWins(LaidOutPositions& into, const LaidOutPositions& ring) {
    for (const auto& [id, point] : ring)
        into.try_emplace(id, point);
}

LaidOutPositions scaledBaseLayout(const NodePositions& base, QPointF center, QSizeF size) {
    // One factor for both axes keeps the layout's proportions. In a view of 800 by 600 the base
    // point (0.5, 0) lands at (700, 300).
    const double s = std::min(size.width(), size.height());
    LaidOutPositions laidOut;
    laidOut.reserve(base.size());
    for (const auto& [id, p] : base)
        laidOut.emplace(id, QPointF(p.x() * s + center.x(), p.y() * s + center.y()));
    return laidOut;
}

LaidOutPositions radialLayout(const GraphPlacementInput& input, QPointF center) {
    const double R = ringBaseRadius(input.size);
    // layoutPositions has checked that there is a selection. The impact levels and the downstream
    // set are dereferenced untested and must be given with it.
    const std::string& selected = **input.selectedId;
    LaidOutPositions laidOut;
    laidOut.reserve(input.model->symbols.size() + 1);
    laidOut.emplace(selected, center);
    // The order of these merges is the priority: an id in level 1 and also downstream stays on the
    // level 1 ring. Its slot on the later ring stays empty, since angles are shared out before
    // merging. With R at 230 the radii are 80.5, 138, 195.5 and 110.4.
    mergeFirstWins(laidOut, ringPositions(levelIds(*input.impactLevels, 1), center, std::min(0.35 * R, 160.0), 0.0));
    mergeFirstWins(laidOut, ringPositions(levelIds(*input.impactLevels, 2), center, std::min(0.6 * R, 300.0), 0.35));
    mergeFirstWins(laidOut, ringPositions(levelIds(*input.impactLevels, 3), center, std::min(0.85 * R, 440.0), 0.7));
    mergeFirstWins(laidOut, ringPositions(sortedIds(*input.downstream), center, std::min(0.48 * R, 240.0), -0.25));
    std::vector<std::string> others;
    for (const auto& entry : input.model->symbols)
        if (!laidOut.contains(entry.first))
            others.push_back(entry.first);
    // Sorting makes each angle depend on the ids alone, not on the order of the map.
    std::sort(others.begin(), others.end());
    mergeFirstWins(laidOut, ringPositions(others, center, std::min(R, 520.0), 0.15));
    return laidOut;
}

} // namespace

LaidOutPositions layoutPositions(const GraphPlacementInput& input) {
    if (!input.model || !input.basePositions || input.basePositions->empty())
        return {};
    const QPointF center(input.size.width() * 0.5, input.size.height() * 0.5);
    // A null pointer and an empty optional both mean that nothing is selected.
    if (!input.selectedId || !*input.selectedId)
        return scaledBaseLayout(*input.basePositions, center, input.size);
    return radialLayout(input, center);
}

QPointF ViewTransform::toScreen(QPointF p) const {
    return center + (p + focusOffset + pan - center) * zoom;
}

QPointF ViewTransform::toLaidOut(QPointF screen) const {
    // Undoes toScreen step by step, so zoom must not be zero. On one axis with centre 100, pan 10
    // and zoom 2, the point 120 shows at 160 and comes back as 120.
    return (screen - center) / zoom + center - focusOffset - pan;
}

QPointF tooltipPosition(QPointF anchor, double nodeRadius, QSizeF viewSize) {
    // The outer min wins when the view is too small for both limits: at a width of 200 x becomes
    // 60. std::clamp would not allow such crossed bounds.
    return {std::min(viewSize.width() - 140.0, std::max(anchor.x(), 140.0)),
            std::min(viewSize.height() - 24.0, std::max(anchor.y() - nodeRadius - 44.0, 34.0))};
}

} // namespace lanternmoth
