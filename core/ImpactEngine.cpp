#include "ImpactEngine.h"

#include <deque>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace lanternmoth {

ImpactLevels calculateBlastRadius(const std::string& targetId, const ProjectIR& model, std::int64_t maxDepth) {
    // The ids queued point into `targetId` and the model's own sets, which outlive the walk,
    // so nothing is copied until an id lands in the result.
    std::deque<std::pair<const std::string*, std::int64_t>> queue{{&targetId, 0}};
    std::unordered_set<std::string_view> visited;
    ImpactLevels levels;
    while (!queue.empty()) {
        auto [id, level] = queue.front();
        queue.pop_front();
        if (visited.contains(*id))
            continue;
        if (level > maxDepth)
            continue;
        visited.insert(*id);
        if (level >= 1)
            levels[level].insert(*id);
        auto symbol = model.symbols.find(*id);
        if (symbol == model.symbols.end())
            continue;
        for (const std::string& caller : symbol->second.refsIn)
            queue.emplace_back(&caller, level + 1);
    }
    return levels;
}

} // namespace lanternmoth
