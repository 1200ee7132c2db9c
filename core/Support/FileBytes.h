#pragma once
// Reading whole files. Only regular files (or links to them) are read: a pipe would block the
// scan and a device might never end.

#include <filesystem>
#include <optional>
#include <string>

namespace lanternmoth {

/// The whole file; throws std::filesystem::filesystem_error naming the file when it cannot be
/// opened or read, or is not a regular file.
std::string readFileBytes(const std::filesystem::path& path);

/// The whole file, or nothing on any failure, running out of memory for it included.
std::optional<std::string> readFileIfPossible(const std::filesystem::path& path);

} // namespace lanternmoth
