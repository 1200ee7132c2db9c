#pragma once
// Running out of memory on purpose: a cap on a (child) process's address space.

#include <cstdint>

namespace lanternmoth::testing {

/// False in builds whose sanitizers reserve terabytes of address space up front, where no
/// useful cap can be set.
bool addressSpaceCapsWork();

/// Caps this process's address space at what it maps now plus `headroom` bytes; false when
/// the cap cannot be set.
bool capAddressSpace(std::uint64_t headroom);

} // namespace lanternmoth::testing
