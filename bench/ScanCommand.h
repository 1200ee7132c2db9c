#pragma once
// `lanternmoth-bench scan`: one scan through the real cache, so a second run shows the warm
// re-scan.

#include "CommandLine.h"

#include <iosfwd>

namespace lanternmoth::bench {

/// Prints the model's numbers, the seconds and the peak RSS; with an export file, also writes
/// the model there as pretty project-model JSON. Returns the process exit status.
int runScanCommand(const BenchOptions& options, std::ostream& out);

} // namespace lanternmoth::bench
