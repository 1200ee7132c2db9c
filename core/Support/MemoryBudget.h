#pragma once
// How much memory the parses of one scan may take together, chosen from what the machine and
// the process's limits leave.

#include <cstdint>
#include <optional>

namespace lanternmoth {

/// What bounds this process's memory; each is absent when there is no such bound.
struct MemoryBounds {
    std::optional<std::uint64_t> physicalMemory;
    /// The memory limit of the process's control group (cgroup v2 "memory.max", or v1
    /// "memory.limit_in_bytes").
    std::optional<std::uint64_t> cgroupLimit;
    /// RLIMIT_AS less the address space the process already uses.
    std::optional<std::uint64_t> addressSpaceLeft;

    /// Read now, from sysconf, /sys/fs/cgroup, getrlimit and /proc/self/statm.
    static MemoryBounds ofThisProcess();
};

/// RLIMIT_AS less the address space the process uses now; nothing without such a limit. The
/// allocator keeps the address space of what it freed, so this shrinks over a scan of several
/// large files.
std::optional<std::uint64_t> addressSpaceLeft();

/// Half of the tightest bound: the rest stays for what the parses do not count (the source
/// texts, the analyses, the allocator's own overhead) and for everything else the process does.
/// Without any bound, no limit.
std::uint64_t parseMemoryBudget(const MemoryBounds& bounds);

} // namespace lanternmoth
