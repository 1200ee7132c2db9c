#include "TimedScan.h"

#include "ResourceUsage.h"
#include "SymbolScanner.h"

namespace lanternmoth::bench {

TimedScan runTimedScan(const std::filesystem::path& root, std::int64_t parallel, std::int64_t batch) {
    const SymbolScanner scanner = SymbolScanner::withDefaultPlugins();
    TimedScan result;
    auto countFinished = [&result](const ScanProgress& progress) {
        if (progress.phase == ScanPhase::parsing) ++result.files;
    };
    Stopwatch stopwatch;
    result.model = scanner.scanProject(root, LanternmothConfig::defaultConfig(), batch, parallel, std::nullopt,
                                       countFinished);
    result.seconds = stopwatch.elapsedSeconds();
    return result;
}

} // namespace lanternmoth::bench
