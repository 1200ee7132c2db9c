/*
 * Measures the process's current mapping through Linux's procfs and turns it into a hard limit;
 * compile-time checks tell whether the build can live under one.
 */
#include "support/AddressSpaceCap.h"

#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace lanternmoth::testing {

bool addressSpaceCapsWork() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

bool capAddressSpace(std::uint64_t headroom) {
    std::uint64_t pages = 0;
    std::ifstream statm("/proc/self/statm");
    if (!(statm >> pages)) return false;
    // statm counts pages, hence the multiplication: 1000 pages of 4096 bytes plus 1048576 of
    // headroom give 5144576.
    const rlim_t cap = pages * std::uint64_t(sysconf(_SC_PAGESIZE)) + headroom;
    const rlimit limit{cap, cap};
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

} // namespace lanternmoth::testing
