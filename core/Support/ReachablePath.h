#pragma once
// Paths of any length. The system refuses a path of PATH_MAX bytes or more in one call, and
// project trees can go deeper than that: such a path is reached from a folder opened on the way,
// with the *at() calls.

#include <string>
#include <sys/stat.h>

namespace lanternmoth {

class ReachablePath {
public:
    /// A path shorter than PATH_MAX is used as it is; a longer one opens folders along it until
    /// what is left is short enough. `path` must outlive the value.
    explicit ReachablePath(const std::string& path);
    ~ReachablePath();
    ReachablePath(const ReachablePath&) = delete;
    ReachablePath& operator=(const ReachablePath&) = delete;

    /// 0 when the path can be handed to the *at() calls, else the errno of a folder on the way.
    int error() const { return error_; }
    /// The folder to start from: AT_FDCWD, or an open descriptor.
    int folder() const { return folder_; }
    /// The rest of the path, from `folder()`.
    const char* rest() const { return rest_; }

private:
    int folder_;
    const char* rest_;
    int error_ = 0;
};

/// lstat() (or stat() with `followLinks`) of a path of any length; false on any failure.
bool statPath(const std::string& path, struct stat& info, bool followLinks);

/// open() of a path of any length; -1 with errno set on failure.
int openPath(const std::string& path, int flags);

} // namespace lanternmoth
