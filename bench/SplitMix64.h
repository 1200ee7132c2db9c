#pragma once
// The generator's only source of variety: fixed seeds, the same numbers on every machine and
// with every standard library (unlike the std:: distributions).

#include <cstdint>

namespace lanternmoth::bench {

class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t seed);
    std::uint64_t next();
    /// A number in [0, bound); `bound` must be positive.
    std::int64_t below(std::int64_t bound);

private:
    std::uint64_t state_;
};

} // namespace lanternmoth::bench
