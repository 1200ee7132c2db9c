#pragma once
// `lanternmoth-bench frames`: frame times of the impact graph in a real window.

#include "CommandLine.h"

#include <iosfwd>

namespace lanternmoth::bench {

/// Needs a display with OpenGL (run under xvfb-run on a machine without one). With --symbols
/// and --edges, writes a synthetic project of that shape into the folder first.
int runFramesCommand(const BenchOptions& options, std::ostream& out);

} // namespace lanternmoth::bench
