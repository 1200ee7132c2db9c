#pragma once
// `lanternmoth-bench compare`: how close a cold scan and a warm re-scan come to the work that
// cannot be avoided, measured in one run over the same files.

#include "CommandLine.h"

#include <iosfwd>

namespace lanternmoth::bench {

/// Prints the three floors, the cold and the warm scan (through an empty cache in a temporary
/// data folder), the ratios cold / query floor and warm / read floor, and the peak RSS.
/// Returns the process exit status.
int runCompareCommand(const BenchOptions& options, std::ostream& out);

} // namespace lanternmoth::bench
