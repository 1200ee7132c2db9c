#pragma once
// Reading whole files. Only regular files (or links to them) are read: a pipe would block the
// scan and a device might never end.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

namespace lanternmoth {

/// How a read of a whole regular file ended.
struct RegularFileRead {
    enum class Outcome { read, failed, notRegularFile, tooLarge };
    Outcome outcome = Outcome::read;
    /// The file's bytes, for `read`.
    std::string bytes;
    /// The errno of the failure, for `failed`.
    int error = 0;
    /// The file type bits of what was found (S_IFIFO, S_IFDIR, …), for `notRegularFile`.
    mode_t type = 0;
    /// The size found, at least one more than the limit, for `tooLarge`.
    std::uintmax_t size = 0;
};

/// Opens without blocking and reads only a regular file of at most `maxBytes`, checked on the
/// opened descriptor and again while reading, since the file may grow meanwhile.
RegularFileRead readRegularFile(const std::filesystem::path& path,
                                std::uintmax_t maxBytes = std::numeric_limits<std::uintmax_t>::max());

/// The whole file; throws std::filesystem::filesystem_error naming the file when it cannot be
/// opened or read, or is not a regular file.
std::string readFileBytes(const std::filesystem::path& path);

/// The whole file, or nothing on any failure, running out of memory for it included.
std::optional<std::string> readFileIfPossible(const std::filesystem::path& path);
/// The same for the file `name` in the open folder `folder`.
std::optional<std::string> readFileIfPossibleIn(int folder, const std::string& name);

} // namespace lanternmoth
