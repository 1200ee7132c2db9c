#pragma once
// Running part of a test as an ordinary user: we run as root, who writes anywhere, so checks
// of what a user cannot write drop to "nobody" in a forked child (see ChildProcess).

#include <filesystem>
#include <sys/types.h>

namespace lanternmoth::testing {

constexpr uid_t kNobody = 65534;

/// Drops the calling process to uid and gid 65534 with no supplementary groups; exits with 2
/// when that fails.
void dropToNobody();

/// Lets others read and enter everything below `root` and `root` itself, whatever the umask;
/// links are left alone.
void openToOthers(const std::filesystem::path& root);

} // namespace lanternmoth::testing
