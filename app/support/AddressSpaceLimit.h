#pragma once
// Starting under a cap on the process's address space (`ulimit -v`, `prlimit --as`). Untouched
// reservations count against the cap: each malloc arena reserves 64 MB and each thread an 8 MB
// stack, and one arena per thread (up to eight per core) plus the software renderer's thread per
// core leave too little to start a thread. Qt then waits forever for a thread that never ran.

#include <cstdint>
#include <optional>
#include <string>

namespace lanternmoth {

/// The least cap the window starts and scans the bundled sample in, with some room to spare.
inline constexpr std::uint64_t kLeastAddressSpace = std::uint64_t(1) << 30;

/// Under a finite RLIMIT_AS, holds the malloc arenas and the software renderer's threads to a
/// few (a setting of the renderer's own in the environment is kept); without a cap it changes
/// nothing. Call first in main, before any thread starts. Gives the message to leave with when
/// the cap is below `kLeastAddressSpace`.
std::optional<std::string> fitToAddressSpaceLimit();

} // namespace lanternmoth
