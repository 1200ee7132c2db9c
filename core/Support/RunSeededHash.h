#pragma once

#include <cstdint>
#include <string_view>

namespace lanternmoth {

/// A 64-bit hash of the text mixed with a seed chosen once per process: stable within a run,
/// different between runs.
std::int64_t runSeededHash(std::string_view text);

} // namespace lanternmoth
