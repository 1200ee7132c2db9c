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
    SceneLayout layout = sceneLayoutOf(std::move(request.model), std::move(request.symbols), laidOut, request.zoom,
                                       request.animate ? request.glideFrom : nullptr);
    return {std::move(picks), std::move(layout), request.size, request.animate};
}

} // namespace lanternmoth
