#include "Cache/ProjectScanLock.h"

#include "Cache/ProjectCache.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace lanternmoth {

ProjectScanLock::ProjectScanLock(const std::filesystem::path& projectRoot) {
    auto folder = ProjectCache::projectFolderURL(projectRoot);
    if (!folder)
        return;
    folder_ = ::open(folder->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder_ < 0)
        return;
    // The kernel lets go of a killed scan's lock, so holding it alone means that no other scan
    // is writing: whatever temporary is there was left by one that ended unfinished.
    if (::flock(folder_, LOCK_EX | LOCK_NB) == 0)
        ProjectCache::removeLeftoverTemporaries(projectRoot);
    mark_.emplace(*folder / "scanning");
    mark_->writeAndClose("");
    // Going from exclusive to shared is not atomic, but this scan has written nothing yet that
    // another's clean-up in between could remove. Without the lock (another scan is cleaning up
    // this instant) the scan goes on all the same: a temporary taken from it only makes that
    // one write fail.
    ::flock(folder_, LOCK_SH | LOCK_NB);
}

ProjectScanLock::~ProjectScanLock() {
    mark_.reset();
    if (folder_ >= 0)
        ::close(folder_);
}

} // namespace lanternmoth
