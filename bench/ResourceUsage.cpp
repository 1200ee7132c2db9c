/*
 * Reads elapsed time from the monotonic clock and peak memory from the kernel's accounting.
 */
#include "ResourceUsage.h"

#include <sys/resource.h>

namespace lanternmoth::bench {

Stopwatch::Stopwatch() : start_(std::chrono::steady_clock::now()) {}

double Stopwatch::elapsedSeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

double peakResidentMiB() {
    rusage usage{};
    // A failed query reports 0 instead of ending the benchmark.
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

} // namespace lanternmoth::bench
