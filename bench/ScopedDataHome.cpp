/*
 * Swaps one environment variable for the lifetime of an object, keeping the old value to put back.
 */
#include "ScopedDataHome.h"

#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace lanternmoth::bench {

namespace fs = std::filesystem;

ScopedDataHome::ScopedDataHome() {
    std::string pattern = (fs::temp_directory_path() / "lanternmoth-bench-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the pattern then holds the real path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary data folder");
    path_ = pattern;
    if (const char* value = std::getenv("XDG_DATA_HOME")) saved_ = value;
    setenv("XDG_DATA_HOME", path_.c_str(), 1);
}

ScopedDataHome::~ScopedDataHome() {
    if (saved_) setenv("XDG_DATA_HOME", saved_->c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    // The error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

} // namespace lanternmoth::bench
