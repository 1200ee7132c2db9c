/*
 * Makes randomly named folders that delete themselves, and redirects the home variables into one
 * for a scope. The old values are saved before being overwritten and put back by the destructor
 * body, which runs before the folder member is destroyed, so the variables are restored while the
 * folder still exists.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace lanternmoth::testing {

namespace {
// saved_ holds the old values in this order, and the loops over both run to 3.
constexpr const char* kHomeVariables[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"};
}

TempDir::TempDir() {
    std::random_device device;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = fs::temp_directory_path() / ("lanternmoth-test-" + std::to_string(device()));
        std::error_code ec;
        // False for a name already taken, so a collision draws another number instead of sharing a
        // folder.
        if (fs::create_directory(candidate, ec)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    // Tests may leave folders without permissions behind; give them back before removing.
    for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Folders are opened before the iterator steps into them. Links are skipped because the
        // change would land on their target, possibly outside the tree.
        if (it->is_directory(ec) && !it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(path_, ec);
}

ScopedTestHome::ScopedTestHome() {
    for (int i = 0; i < 3; ++i) {
        // A variable that was unset leaves its slot empty, which tells the destructor to unset it
        // again.
        if (const char* value = std::getenv(kHomeVariables[i])) saved_[i] = value;
    }
    fs::create_directories(home_.path() / "data");
    fs::create_directories(home_.path() / "config");
    setenv("HOME", home_.path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home_.path() / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home_.path() / "config").c_str(), 1);
}

ScopedTestHome::~ScopedTestHome() {
    for (int i = 0; i < 3; ++i) {
        if (saved_[i]) setenv(kHomeVariables[i], saved_[i]->c_str(), 1);
        else unsetenv(kHomeVariables[i]);
    }
}

void writeFile(const fs::path& path, std::string_view contents) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

} // namespace lanternmoth::testing
