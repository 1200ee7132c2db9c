#pragma once
// The blast radius of a symbol: who would be affected by a change to it.

#include "ImpactGraph.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace lanternmoth {

/// Level (1 = direct callers) to the ids at that shortest distance along callers. Only levels
/// that hold at least one id have a key, so the keys run 1..k without gaps.
using ImpactLevels = std::map<std::int64_t, std::set<std::string>>;

/// Breadth-first over `refsIn`, up to `maxDepth` levels. The target never appears in the result,
/// even through a cycle; ids missing from the model are placed but not followed. A target that
/// is not in the model, or a `maxDepth` below 1, gives an empty result.
ImpactLevels calculateBlastRadius(const std::string& targetId, const ProjectIR& model, std::int64_t maxDepth);

} // namespace lanternmoth
