#pragma once
// Held by a scan for as long as it writes a project's cache: a shared lock on the project's
// cache folder, so that scans of one project can run at once. A scan that finds no other
// holding it first removes the temporaries that a killed scan left behind; a running scan's
// temporaries are never taken from under it. A folder that cannot be locked (or had) leaves
// the leftovers for a later scan.

#include <filesystem>

namespace lanternmoth {

class ProjectScanLock {
public:
    explicit ProjectScanLock(const std::filesystem::path& projectRoot);
    ~ProjectScanLock();
    ProjectScanLock(const ProjectScanLock&) = delete;
    ProjectScanLock& operator=(const ProjectScanLock&) = delete;

private:
    int folder_ = -1;
};

} // namespace lanternmoth
