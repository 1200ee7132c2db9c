#pragma once
// Temporary folders for tests, and a scope that points the user's folders at one so that no
// test touches the real home folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lanternmoth::testing {

namespace fs = std::filesystem;

/// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return path_; }
    fs::path operator/(std::string_view relative) const { return path_ / relative; }

private:
    fs::path path_;
};

/// Sets HOME, XDG_DATA_HOME and XDG_CONFIG_HOME to folders inside a TempDir for its lifetime.
class ScopedTestHome {
public:
    ScopedTestHome();
    ~ScopedTestHome();
    ScopedTestHome(const ScopedTestHome&) = delete;
    ScopedTestHome& operator=(const ScopedTestHome&) = delete;

    const fs::path& home() const { return home_.path(); }
    fs::path dataHome() const { return home_.path() / "data"; }

private:
    TempDir home_;
    std::optional<std::string> saved_[3];
};

/// Writes `contents` to `path`, creating missing folders.
void writeFile(const fs::path& path, std::string_view contents);
/// The whole file, or an empty text when it cannot be read.
std::string readFile(const fs::path& path);

} // namespace lanternmoth::testing
