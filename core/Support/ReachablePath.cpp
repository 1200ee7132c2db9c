/*
 * The constructor opens runs of leading folders, each relative to the one before, until the
 * remainder fits one call. statPath() and openPath() then hand folder() and rest() to an *at()
 * call while the object still holds the descriptor. The destructor closes it.
 */
#include "Support/ReachablePath.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lanternmoth {

ReachablePath::ReachablePath(const std::string& path) : folder_(AT_FDCWD), rest_(path.c_str()) {
    std::size_t start = 0;
    while (path.size() - start >= PATH_MAX) {
        // The longest run of whole components that one call takes.
        const std::size_t cut = path.rfind('/', start + PATH_MAX - 1);
        if (cut == std::string::npos || cut < start) {
            error_ = ENAMETOOLONG;
            break;
        }
        // Only the path's leading "/" can be the cut itself; an empty name would not open.
        const std::string leading = cut == start ? std::string("/") : path.substr(start, cut - start);
        const int next = openat(folder_, leading.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        // Saved now, since close() may overwrite errno.
        const int failure = errno;
        if (folder_ != AT_FDCWD)
            close(folder_);
        folder_ = next;
        if (next < 0) {
            folder_ = AT_FDCWD;
            error_ = failure;
            break;
        }
        // A leading "/" would make the rest absolute, and the *at() calls would then ignore
        // folder_.
        start = path.find_first_not_of('/', cut);
        if (start == std::string::npos)
            start = path.size();
    }
    rest_ = path.c_str() + start;
}

ReachablePath::~ReachablePath() {
    if (folder_ != AT_FDCWD)
        close(folder_);
}

bool statPath(const std::string& path, struct stat& info, bool followLinks) {
    const ReachablePath reached(path);
    return !reached.error() &&
           fstatat(reached.folder(), reached.rest(), &info, followLinks ? 0 : AT_SYMLINK_NOFOLLOW) == 0;
}

int openPath(const std::string& path, int flags) {
    const ReachablePath reached(path);
    if (reached.error()) {
        errno = reached.error();
        return -1;
    }
    return openat(reached.folder(), reached.rest(), flags);
}

} // namespace lanternmoth
