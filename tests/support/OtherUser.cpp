/*
 * Switches to an unprivileged user and opens a folder tree for it to read.
 */
#include "support/OtherUser.h"

#include <grp.h>
#include <unistd.h>

namespace lanternmoth::testing {

namespace fs = std::filesystem;

void dropToNobody() {
    // The uid goes last, since without root the groups and gid could no longer be changed.
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
}

void openToOthers(const fs::path& root) {
    constexpr auto kOthers = fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(root, kOthers, fs::perm_options::add);
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (!entry.is_symlink()) fs::permissions(entry.path(), kOthers, fs::perm_options::add);
}

} // namespace lanternmoth::testing
