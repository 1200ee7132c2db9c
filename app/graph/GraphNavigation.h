#pragma once
// What the graph's keys and search pick to select next, as pure functions of the model and
// the blast radius.

#include "ImpactEngine.h"
#include "ImpactGraph.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lanternmoth {

/// Tab's next level: one deeper, back to 1 past the smaller of 3 and the maximum depth.
std::int64_t nextBlastRadiusLevel(std::int64_t current, std::int64_t maxDepth);
/// The ids of one level, ascending; none when the level is missing.
std::vector<std::string> levelIdsAscending(const ImpactLevels& levels, std::int64_t level);
/// (index + delta) wrapped into 0 ..< count; `count` must be positive.
std::int64_t cycledIndex(std::int64_t index, std::int64_t delta, std::int64_t count);
/// The caller (Up) or callee (Down) with the smallest id of the selected symbol.
std::optional<std::string> firstCaller(const ProjectIR& model, const std::string& selectedId);
std::optional<std::string> firstCallee(const ProjectIR& model, const std::string& selectedId);
/// The first id, in the model's own order, that contains the trimmed query ignoring case.
std::optional<std::string> firstSearchMatch(const ProjectIR& model, const QString& query);

} // namespace lanternmoth
