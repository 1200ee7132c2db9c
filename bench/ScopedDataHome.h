#pragma once
// A fresh, empty user data folder for the lifetime of one object, so that a scan starts with
// an empty analysis cache without touching the user's real one.

#include <filesystem>
#include <optional>
#include <string>

namespace lanternmoth::bench {

class ScopedDataHome {
public:
    /// Creates the folder under the system's temporary folder and points XDG_DATA_HOME at it.
    /// Throws std::runtime_error when the folder cannot be made.
    ScopedDataHome();
    /// Restores XDG_DATA_HOME as it was and removes the folder with everything in it.
    ~ScopedDataHome();
    ScopedDataHome(const ScopedDataHome&) = delete;
    ScopedDataHome& operator=(const ScopedDataHome&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::optional<std::string> saved_;
};

} // namespace lanternmoth::bench
