#pragma once
// `lanternmoth-bench gen`: writes a synthetic project for scale runs.

#include "CommandLine.h"

#include <cstdint>
#include <filesystem>
#include <iosfwd>

namespace lanternmoth::bench {

/// Writes `files` source files into `folder` (created if missing): Python packages at the top
/// and TypeScript feature folders under "web/src", about half each, plus a README, a
/// node_modules package and a dist bundle that a scan must pass over. The same arguments
/// always give the same bytes. Throws std::runtime_error when `folder` already holds entries,
/// so that leftovers of another run can never mix in, and when a file cannot be written.
void generateCorpus(const std::filesystem::path& folder, std::int64_t files);

/// Runs gen and prints the file count and the seconds taken. Returns the exit status.
int runGenCommand(const BenchOptions& options, std::ostream& out);

} // namespace lanternmoth::bench
