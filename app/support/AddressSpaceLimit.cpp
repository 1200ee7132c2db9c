#include "support/AddressSpaceLimit.h"

#include <cstdlib>
#include <malloc.h>
#include <sys/resource.h>

namespace lanternmoth {

namespace {

/// As many as the files a scan parses at once: with fewer the parses queue for the allocator
/// (with 2, a cold scan of 20,000 files took 1.6 times as long).
constexpr int kArenas = 4;
/// The graph draws as fast with these as with one per core (measured on 15 cores).
constexpr const char* kRendererThreads = "4";

std::string megabytes(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

} // namespace

std::optional<std::string> fitToAddressSpaceLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    if (limit.rlim_cur < kLeastAddressSpace)
        return "Lanternmoth needs at least " + megabytes(kLeastAddressSpace) + " of address space; this process is limited to " +
               megabytes(limit.rlim_cur) + " (ulimit -v).";
    mallopt(M_ARENA_MAX, kArenas);
    setenv("LP_NUM_THREADS", kRendererThreads, /*overwrite=*/0);
    return std::nullopt;
}

} // namespace lanternmoth
