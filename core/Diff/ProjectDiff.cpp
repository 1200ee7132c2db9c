/*
 * Compares two project models in two ways: by the symbols and call edges that only one of them
 * has, and by how the impact levels of one target differ between them. The first flattens each
 * model into sorted lists of views and takes set differences in both directions; the second
 * computes the levels in both models and compares them level by level. The views point into the
 * models, which must stay unchanged until the result has been copied out. The rest converts
 * results to and from JSON and hashes edges.
 */
#include "Diff/ProjectDiff.h"

#include "ImpactEngine.h"
#include "Support/HashCombine.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

namespace lanternmoth {

namespace {

// Views into the models being compared; strings are only copied for what ends up in the result.
using EdgeView = std::pair<std::string_view, std::string_view>;

std::vector<std::string_view> sortedKeys(const ProjectIR& model) {
    std::vector<std::string_view> keys;
    keys.reserve(model.symbols.size());
    for (const auto& entry : model.symbols)
        keys.push_back(entry.first);
    // The set differences below need both inputs in ascending order, and the model's own iteration
    // order is not relied on for that.
    std::sort(keys.begin(), keys.end());
    return keys;
}

/// Every (caller key, callee id) pair from `refsOut`, sorted and without duplicates.
std::vector<EdgeView> edges(const ProjectIR& model) {
    std::vector<EdgeView> out;
    for (const auto& [key, symbol] : model.symbols)
        for (const auto& callee : symbol.refsOut)
            out.emplace_back(key, callee);
    std::sort(out.begin(), out.end());
    return out;
}

// Both lists must be sorted. From a, b, d against b, c it gives a, d, still in order, and only
// these are copied into strings.
std::vector<std::string> idsOnlyIn(const std::vector<std::string_view>& from,
                                   const std::vector<std::string_view>& other) {
    std::vector<std::string_view> only;
    std::set_difference(from.begin(), from.end(), other.begin(), other.end(), std::back_inserter(only));
    return {only.begin(), only.end()};
}

std::vector<ProjectDiffResult::Edge> edgesOnlyIn(const std::vector<EdgeView>& from,
                                                 const std::vector<EdgeView>& other) {
    std::vector<EdgeView> only;
    std::set_difference(from.begin(), from.end(), other.begin(), other.end(), std::back_inserter(only));
    std::vector<ProjectDiffResult::Edge> out;
    out.reserve(only.size());
    for (const auto& [fromId, toId] : only)
        out.push_back({std::string(fromId), std::string(toId)});
    return out;
}

std::set<std::string> without(const std::set<std::string>& from, const std::set<std::string>& other) {
    std::set<std::string> out;
    // The differences arrive in ascending order, so the end is the right hint for each insertion
    // and spares a search.
    std::set_difference(from.begin(), from.end(), other.begin(), other.end(), std::inserter(out, out.end()));
    return out;
}

// A level that was not computed reads as an empty set. The result refers into `levels` or to the
// shared empty set, so `levels` must outlive its use.
const std::set<std::string>& levelOf(const ImpactLevels& levels, std::int64_t level) {
    static const std::set<std::string> kEmpty;
    auto it = levels.find(level);
    return it == levels.end() ? kEmpty : it->second;
}

} // namespace

Json toJson(const ProjectDiffResult::Edge& edge) { return Json{{"fromId", edge.fromId}, {"toId", edge.toId}}; }

Json toJson(const ProjectDiffResult& result) {
    auto edgeArray = [](const std::vector<ProjectDiffResult::Edge>& list) {
        // Starts as an array so that a result without edges still gives an empty list.
        Json out = Json::array();
        for (const auto& edge : list)
            out.push_back(toJson(edge));
        return out;
    };
    return Json{{"addedSymbols", result.addedSymbols},
                {"removedSymbols", result.removedSymbols},
                {"addedEdges", edgeArray(result.addedEdges)},
                {"removedEdges", edgeArray(result.removedEdges)}};
}

ProjectDiffResult::Edge diffEdgeFromJson(const Json& value) {
    using namespace json_fields;
    return {requireString(value, "fromId"), requireString(value, "toId")};
}

ProjectDiffResult projectDiffResultFromJson(const Json& value) {
    using namespace json_fields;
    auto edgeList = [&](const char* name) {
        std::vector<ProjectDiffResult::Edge> out;
        for (const Json& edge : asArray(require(value, name), name))
            out.push_back(diffEdgeFromJson(edge));
        return out;
    };
    // Filled by position: added before removed, symbols before edges, the same order that diff()
    // uses.
    return {requireStringArray(value, "addedSymbols"), requireStringArray(value, "removedSymbols"),
            edgeList("addedEdges"), edgeList("removedEdges")};
}

namespace ProjectDiff {

// Added means in `after` but not in `before`, hence the swapped arguments. Symbols are matched by
// key alone: if a calls b and b becomes c, then b is removed and c added, and the edge from a to b
// gives way to one from a to c.
ProjectDiffResult diff(const ProjectIR& before, const ProjectIR& after) {
    auto beforeKeys = sortedKeys(before);
    auto afterKeys = sortedKeys(after);
    auto beforeEdges = edges(before);
    auto afterEdges = edges(after);
    return {idsOnlyIn(afterKeys, beforeKeys), idsOnlyIn(beforeKeys, afterKeys), edgesOnlyIn(afterEdges, beforeEdges),
            edgesOnlyIn(beforeEdges, afterEdges)};
}

// The result has an entry for every level from 1 to maxDepth, including those where nothing
// changed; a maxDepth below 1 gives an empty map without computing anything.
std::map<std::int64_t, LevelDelta> blastRadiusDelta(const std::string& targetId, const ProjectIR& before,
                                                    const ProjectIR& after, std::int64_t maxDepth) {
    std::map<std::int64_t, LevelDelta> delta;
    if (maxDepth < 1)
        return delta;
    ImpactLevels earlier = calculateBlastRadius(targetId, before, maxDepth);
    ImpactLevels later = calculateBlastRadius(targetId, after, maxDepth);
    for (std::int64_t level = 1; level <= maxDepth; ++level) {
        const auto& was = levelOf(earlier, level);
        const auto& now = levelOf(later, level);
        // The newcomers go first, then those gone. Levels are compared separately, so a symbol
        // that moves from level 1 to level 2 counts as gone from 1 and new in 2.
        delta.emplace(level, LevelDelta{without(now, was), without(was, now)});
    }
    return delta;
}

} // namespace ProjectDiff
} // namespace lanternmoth

std::size_t std::hash<lanternmoth::ProjectDiffResult::Edge>::operator()(
    const lanternmoth::ProjectDiffResult::Edge& edge) const noexcept {
    // Both ids are folded into the same starting seed in a fixed order, so edges with equal ids
    // hash alike.
    std::size_t seed = 0;
    lanternmoth::hashCombine(seed, edge.fromId);
    lanternmoth::hashCombine(seed, edge.toId);
    return seed;
}
