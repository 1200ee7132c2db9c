/*
 * Advances a 64-bit counter by a fixed odd step and scrambles a copy; unsigned overflow simply
 * wraps.
 */
#include "SplitMix64.h"

namespace lanternmoth::bench {

SplitMix64::SplitMix64(std::uint64_t seed) : state_(seed) {}

std::uint64_t SplitMix64::next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

std::int64_t SplitMix64::below(std::int64_t bound) {
    // A draw of 17 with a bound of 5 gives 2.
    return static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(bound));
}

} // namespace lanternmoth::bench
