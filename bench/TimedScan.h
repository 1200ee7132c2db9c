#pragma once
// One scan as the application runs it (default plugins, default excludes), timed.

#include "ScanProgress.h"
#include "ImpactGraph.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace lanternmoth::bench {

struct TimedScan {
    ProjectIR model;
    /// Files whose per-file step finished, from the scan's own progress reports.
    std::int64_t files = 0;
    /// The whole scan, its own file count included.
    double seconds = 0;
    /// Seconds from the scan's start to the first report of each phase, in the order they came.
    std::vector<std::pair<ScanPhase, double>> phaseStarts;
};

/// Lets every scanner error through: a benchmark of a failed scan would be meaningless.
TimedScan runTimedScan(const std::filesystem::path& root, std::int64_t parallel, std::int64_t batch);

/// Starts a scan, cancels it after `cancelAfter`, and gives the seconds from the cancel to the
/// end of the scan; nothing when the scan finished first. Lets other errors through.
std::optional<double> measureCancelLatency(const std::filesystem::path& root, std::int64_t parallel, std::int64_t batch,
                                           std::chrono::milliseconds cancelAfter);

} // namespace lanternmoth::bench
