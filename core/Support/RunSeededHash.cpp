#include "Support/RunSeededHash.h"

#include <functional>
#include <random>
#include <string>

namespace lanternmoth {

std::int64_t runSeededHash(std::string_view text) {
    static const std::uint64_t seed = [] {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }();
    std::uint64_t h = std::hash<std::string_view>{}(text) ^ seed;
    // splitmix64 finaliser, so that the seed changes every bit of the result.
    h += 0x9e3779b97f4a7c15ULL;
    h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9ULL;
    h = (h ^ (h >> 27)) * 0x94d049bb133111ebULL;
    return static_cast<std::int64_t>(h ^ (h >> 31));
}

} // namespace lanternmoth
