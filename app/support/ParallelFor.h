#pragma once
// Spreads independent pieces of work over a few threads: the bands of a PNG export, the parts
// of a large sort, the files of a benchmark's scan.

#include <cstddef>
#include <functional>

namespace lanternmoth {

/// Calls `work(i)` once for every i below `count`, on up to `threads` threads (at least one, the
/// calling thread among them) that take the next index as they become free. The first exception
/// a call throws is rethrown here once every thread has stopped; the remaining indices are then
/// skipped.
void parallelFor(std::size_t count, std::size_t threads, const std::function<void(std::size_t)>& work);

} // namespace lanternmoth
