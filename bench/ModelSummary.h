#pragma once
// The few numbers of a scanned model that tell two benchmark runs apart at a glance.

#include "ImpactGraph.h"

#include <cstdint>
#include <iosfwd>

namespace lanternmoth::bench {

struct ModelSummary {
    std::int64_t files = 0;
    std::int64_t symbols = 0;
    /// Each caller → callee pair once, counted on the caller's side.
    std::int64_t callEdges = 0;
    std::int64_t diagnostics = 0;
};

/// `files` is the number of files the scan reported as finished; the model does not hold it.
ModelSummary summarize(const ProjectIR& model, std::int64_t files);

/// One "name: value" line per number.
void printSummary(std::ostream& out, const ModelSummary& summary);

} // namespace lanternmoth::bench
