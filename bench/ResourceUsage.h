#pragma once
// Wall-clock time and memory as the benchmark reports them.

#include <chrono>

namespace lanternmoth::bench {

/// Measures from its creation; steady, so a clock adjustment during a run cannot skew it.
class Stopwatch {
public:
    Stopwatch();
    double elapsedSeconds() const;

private:
    std::chrono::steady_clock::time_point start_;
};

/// The process's peak resident set size so far, in MiB (the kernel reports KiB).
double peakResidentMiB();

} // namespace lanternmoth::bench
