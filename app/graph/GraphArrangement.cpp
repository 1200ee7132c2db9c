/*
 * Places the nodes, indexes their impact levels by id, then builds the scene layout. The order
 * matters: placement reads the picks, model and symbols through the request, and the later steps
 * move them out.
 */
#include "graph/GraphArrangement.h"

namespace lanternmoth {

GraphArrangement arrangeGraph(ArrangementRequest request) {
    GraphPicks& picks = request.picks;
    const std::vector<QPointF> laidOut =
        layoutPoints({request.model ? request.symbols.get() : nullptr, &picks.selectedId, &picks.impactLevels,
                      &picks.downstream, request.size, request.nodeRadius});
    for (const auto& [level, ids] : picks.impactLevels)
        for (const std::string& id : ids)
            picks.levels.emplace(id, level);
    ViewTransform transform = request.transform;
    transform.center = QPointF(request.size.width() * 0.5, request.size.height() * 0.5);
    SceneLayout layout = sceneLayoutOf(std::move(request.model), std::move(request.symbols), laidOut, transform,
                                       request.animate ? request.glideFrom : nullptr);
    return {std::move(picks), std::move(layout), request.animate};
}

} // namespace lanternmoth
