#pragma once
// What changed between a baseline snapshot and the current model: symbols, call edges, and
// one symbol's blast radius level by level.

#include "ImpactGraph.h"

#include <compare>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace lanternmoth {

struct ProjectDiffResult {
    /// A call edge as `refsOut` records it: the caller's id, then the callee's id.
    struct Edge {
        std::string fromId;
        std::string toId;

        bool operator==(const Edge&) const = default;
        /// By `fromId`, then `toId`, comparing bytes (code-point order for UTF-8).
        auto operator<=>(const Edge&) const = default;
    };

    /// Ids present only in the later model, ascending.
    std::vector<std::string> addedSymbols;
    /// Ids present only in the earlier model, ascending.
    std::vector<std::string> removedSymbols;
    /// Edges present only in the later model, in Edge order.
    std::vector<Edge> addedEdges;
    /// Edges present only in the earlier model, in Edge order.
    std::vector<Edge> removedEdges;

    bool operator==(const ProjectDiffResult&) const = default;
};

/// How one level of a blast radius changed.
struct LevelDelta {
    std::set<std::string> added;
    std::set<std::string> removed;

    bool operator==(const LevelDelta&) const = default;
};

Json toJson(const ProjectDiffResult::Edge& edge);
Json toJson(const ProjectDiffResult& result);
/// Strict decoding, every member required; throws DecodeError.
ProjectDiffResult::Edge diffEdgeFromJson(const Json& value);
ProjectDiffResult projectDiffResultFromJson(const Json& value);

namespace ProjectDiff {

/// Only ids and `refsOut` edges count: a symbol whose range changed under the same id is not
/// reported, and an edge may point at an id neither model holds.
ProjectDiffResult diff(const ProjectIR& before, const ProjectIR& after);

/// One entry for every level 1..maxDepth, empty pairs included, so a view can show each level
/// without looking anything up; empty when `maxDepth` is below 1.
std::map<std::int64_t, LevelDelta> blastRadiusDelta(const std::string& targetId, const ProjectIR& before,
                                                    const ProjectIR& after, std::int64_t maxDepth);

} // namespace ProjectDiff
} // namespace lanternmoth

template <>
struct std::hash<lanternmoth::ProjectDiffResult::Edge> {
    std::size_t operator()(const lanternmoth::ProjectDiffResult::Edge& edge) const noexcept;
};
