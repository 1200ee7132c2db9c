#pragma once
// `lanternmoth-bench export`: a scan through the real cache, the layout the application
// computes after a scan, and one export written as the application writes it, each step timed.
// It is how the exports of large real projects are checked and timed.

#include "CommandLine.h"

#include <iosfwd>

namespace lanternmoth::bench {

/// Prints the model's numbers, the seconds of each step and the bytes written. Throws
/// UsageError for an unknown format word. Returns the process exit status.
int runExportCommand(const BenchOptions& options, std::ostream& out);

} // namespace lanternmoth::bench
