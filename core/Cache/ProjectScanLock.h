#pragma once
// Held by a scan for as long as it writes a project's cache: a shared lock on the project's
// cache folder, so that scans of one project can run at once, and a temporary mark of its own
// in that folder ("scanning.tmp-…"), removed when the scan ends. A scan that finds no other
// holding the lock and a temporary in the folder follows one that was killed, and first
// removes every temporary that one left; a running scan's temporaries are never taken from
// under it. A folder that cannot be locked (or had) leaves any leftovers for a later scan.

#include "Cache/TemporarySibling.h"

#include <filesystem>
#include <optional>

namespace lanternmoth {

class ProjectScanLock {
public:
    explicit ProjectScanLock(const std::filesystem::path& projectRoot);
    ~ProjectScanLock();
    ProjectScanLock(const ProjectScanLock&) = delete;
    ProjectScanLock& operator=(const ProjectScanLock&) = delete;

private:
    int folder_ = -1;
    std::optional<TemporarySibling> mark_;
};

} // namespace lanternmoth
