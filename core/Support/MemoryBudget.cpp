#include "Support/MemoryBudget.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace lanternmoth {

namespace {

/// Limits beyond this are "no limit" written as a number (cgroup v1 writes one near 2^63).
constexpr std::uint64_t kNoLimitAbove = std::uint64_t(1) << 60;

std::optional<std::uint64_t> readPhysicalMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return std::nullopt;
    return std::uint64_t(pages) * std::uint64_t(pageSize);
}

/// A limit file holds a number of bytes, or "max" for none.
std::optional<std::uint64_t> readLimit(const std::string& file) {
    std::ifstream in(file);
    std::string text;
    if (!(in >> text) || text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    try {
        const std::uint64_t limit = std::stoull(text);
        if (limit >= kNoLimitAbove)
            return std::nullopt;
        return limit;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

/// The process's own cgroup, as /proc/self/cgroup names it, both at the mount's root (where a
/// cgroup namespace puts it) and at its path below the root; the tighter limit counts.
std::optional<std::uint64_t> readCgroupLimit() {
    std::optional<std::uint64_t> tightest;
    auto consider = [&](const std::string& file) {
        if (auto limit = readLimit(file); limit && (!tightest || *limit < *tightest))
            tightest = limit;
    };
    consider("/sys/fs/cgroup/memory.max");
    consider("/sys/fs/cgroup/memory/memory.limit_in_bytes");
    std::ifstream groups("/proc/self/cgroup");
    for (std::string line; std::getline(groups, line);) {
        // "0::/path" for v2, "4:memory:/path" for the v1 memory controller.
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        if (path.empty() || path == "/")
            continue;
        if (controllers.empty())
            consider("/sys/fs/cgroup" + path + "/memory.max");
        else if (controllers == "memory")
            consider("/sys/fs/cgroup/memory" + path + "/memory.limit_in_bytes");
    }
    return tightest;
}

} // namespace

std::optional<std::uint64_t> addressSpaceLeft() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    std::uint64_t usedPages = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> usedPages;
    const std::uint64_t used = usedPages * std::uint64_t(sysconf(_SC_PAGESIZE));
    return used < limit.rlim_cur ? limit.rlim_cur - used : 0;
}

MemoryBounds MemoryBounds::ofThisProcess() {
    return {readPhysicalMemory(), readCgroupLimit(), lanternmoth::addressSpaceLeft()};
}

std::uint64_t parseMemoryBudget(const MemoryBounds& bounds) {
    std::uint64_t tightest = std::numeric_limits<std::uint64_t>::max();
    for (const auto& bound : {bounds.physicalMemory, bounds.cgroupLimit, bounds.addressSpaceLeft})
        if (bound)
            tightest = std::min(tightest, *bound);
    return tightest == std::numeric_limits<std::uint64_t>::max() ? tightest : tightest / 2;
}

} // namespace lanternmoth
