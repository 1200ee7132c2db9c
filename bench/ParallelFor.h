#pragma once
// Spreads independent per-file work over a fixed number of threads, the way a scan does.

#include <cstddef>
#include <functional>

namespace lanternmoth::bench {

/// Calls `work(i)` once for every i below `count`, on `threads` threads (at least one) that
/// take the next index as they become free. The first exception a call throws is rethrown
/// here once every thread has stopped; the remaining indices are then skipped.
void parallelFor(std::size_t count, std::size_t threads, const std::function<void(std::size_t)>& work);

} // namespace lanternmoth::bench
