/*
 * Runs the scanner with default plugins and configuration and takes times around it. The plain run
 * learns its file count and phase starts from progress callbacks during the scan. The cancel run
 * adds a second thread that sleeps for the delay and then raises a flag the scan polls; a mutex
 * and condition variable let a finished scan wake that thread early.
 */
#include "TimedScan.h"

#include "ResourceUsage.h"
#include "SymbolScanner.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace lanternmoth::bench {

TimedScan runTimedScan(const std::filesystem::path& root, std::int64_t parallel, std::int64_t batch) {
    const SymbolScanner scanner = SymbolScanner::withDefaultPlugins();
    TimedScan result;
    Stopwatch stopwatch;
    auto countFinished = [&](const ScanProgress& progress) {
        // A file long in work is also named before it finishes, with the count unchanged.
        if (progress.phase == ScanPhase::parsing) result.files = std::max(result.files, progress.processed);
        // Only a change of phase adds an entry: reports in phases A, A, B leave two, each with the
        // time of its first report.
        if (result.phaseStarts.empty() || result.phaseStarts.back().first != progress.phase)
            result.phaseStarts.emplace_back(progress.phase, stopwatch.elapsedSeconds());
    };
    result.model = scanner.scanProject(root, LanternmothConfig::defaultConfig(), batch, parallel, std::nullopt,
                                       countFinished);
    result.seconds = stopwatch.elapsedSeconds();
    return result;
}

std::optional<double> measureCancelLatency(const std::filesystem::path& root, std::int64_t parallel, std::int64_t batch,
                                           std::chrono::milliseconds cancelAfter) {
    const SymbolScanner scanner = SymbolScanner::withDefaultPlugins();
    std::atomic<bool> cancelled = false;
    std::atomic<bool> finished = false;
    std::mutex mutex;
    std::condition_variable done;
    std::chrono::steady_clock::time_point cancelledAt;
    std::thread canceller([&] {
        std::unique_lock lock(mutex);
        // The predicate covers a scan that ended before this wait began, as well as spurious
        // wakeups; true means there is nothing left to cancel.
        if (done.wait_for(lock, cancelAfter, [&] { return finished.load(); })) return;
        // The time must be stored before the flag is set: the atomic store publishes it to the
        // scanning thread, which reads it after the cancellation.
        cancelledAt = std::chrono::steady_clock::now();
        cancelled = true;
    });
    std::optional<double> latency;
    try {
        scanner.scanProject(root, LanternmothConfig::defaultConfig(), batch, parallel, std::nullopt, {},
                            [&] { return cancelled.load(); });
    } catch (const SymbolScannerError& error) {
        if (error.kind() != SymbolScannerError::Case::cancelled) throw;
        // Set only on cancellation; a flag raised too late for the scan to notice ends in a normal
        // return and no latency.
        latency = std::chrono::duration<double>(std::chrono::steady_clock::now() - cancelledAt).count();
    }
    {
        // Taking the mutex keeps the change from falling between the waiter's check and its sleep,
        // where the notification would be lost and the full delay waited out.
        std::lock_guard lock(mutex);
        finished = true;
    }
    done.notify_all();
    canceller.join();
    return latency;
}

} // namespace lanternmoth::bench
