#pragma once
// Reading the baseline snapshot a person chose. Only a regular file is read, opened without
// blocking, so a named pipe or a device is turned away at once instead of holding the reading
// thread (and the program's exit, which waits for it) forever.

#include "ImpactGraph.h"

#include <QString>

#include <cstdint>

namespace lanternmoth {

/// The largest baseline read. A model of several hundred megabytes still loads; decoding takes
/// about six times the file's size in memory, so past this a file needs more than a desktop
/// has (and the JSON parser stops at 4 GiB): the limit says so before a byte of it is read.
inline constexpr std::uintmax_t maxBaselineBytes = std::uintmax_t{2} << 30;

/// The model in the file. Throws std::runtime_error with the reason: the file cannot be opened,
/// is not a regular file (saying what it is), is too large, or does not hold a model.
ProjectIR readBaseline(const QString& path);

} // namespace lanternmoth
