#pragma once
// `lanternmoth-bench gui-scan`: the application's store and main window (offscreen) scanning a
// folder, with the longest gap between turns of the GUI event loop measured on the way.

#include "CommandLine.h"

#include <iosfwd>

namespace lanternmoth::bench {

/// A cold scan (empty cache) and then a warm one; for each, the seconds, the number of progress
/// updates the window received and the longest event-loop gap; then how long Cancel takes in a
/// cold scan, and the peak memory after selecting, filtering and panning. Returns the exit status.
int runGuiScanCommand(const BenchOptions& options, std::ostream& out);

} // namespace lanternmoth::bench
