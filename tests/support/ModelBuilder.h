#pragma once
// Small project models for the analysis tests, written as lists of ids and calls.

#include "ImpactGraph.h"

#include <string>
#include <utility>
#include <vector>

namespace lanternmoth::testing {

using Call = std::pair<std::string, std::string>;

/// A symbol per id (function kind, default range) and each call (caller, callee) recorded the
/// way the linking pass does: callee into the caller's refsOut, caller into the callee's
/// refsIn. A side that is not among `ids` is left out, so references to missing symbols can
/// be written as calls.
ProjectIR makeModel(const std::vector<std::string>& ids, const std::vector<Call>& calls = {});

} // namespace lanternmoth::testing
