/*
 * Replaces a file by writing a new one beside it and renaming that over the target. Creation
 * happens in the constructor, then writeAndClose() and moveOverTarget() follow in that order; the
 * destructor removes whatever was not moved. Names are resolved from one folder descriptor, or as
 * ordinary paths when it is AT_FDCWD.
 */
#include "Cache/TemporarySibling.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace lanternmoth {

namespace {

constexpr int kAttempts = 16;

/// Nothing when no randomness can be had.
std::optional<std::string> unpredictableSiblingName(const std::string& target) {
    std::uint64_t random = 0;
    if (::getrandom(&random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
        return std::nullopt;
    // Sixteen hexadecimal digits and the terminating zero.
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(random));
    return target + std::string(kTemporaryMarker) + digits;
}

} // namespace

TemporarySibling::TemporarySibling(const std::filesystem::path& target) : folder_(AT_FDCWD), target_(target.native()) {
    create();
}

TemporarySibling::TemporarySibling(int folder, std::string name) : folder_(folder), target_(std::move(name)) {
    create();
}

void TemporarySibling::create() {
    for (int attempt = 0; attempt < kAttempts && fd_ < 0; ++attempt) {
        std::optional<std::string> name = unpredictableSiblingName(target_);
        if (!name)
            return;
        fd_ = ::openat(folder_, name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        // Only a name already taken is worth another try with fresh digits; any other error ends
        // the attempts and leaves created() false.
        if (fd_ >= 0)
            temporary_ = std::move(*name);
        else if (errno != EEXIST)
            return;
    }
}

TemporarySibling::~TemporarySibling() {
    if (fd_ >= 0)
        ::close(fd_);
    if (created() && !moved_)
        ::unlinkat(folder_, temporary_.c_str(), 0);
}

// Empty bytes succeed and leave an empty file. Callers must check the result before moving, as
// moveOverTarget() only knows that the file was created.
bool TemporarySibling::writeAndClose(std::string_view bytes) {
    if (fd_ < 0)
        return false;
    bool written = true;
    for (std::size_t done = 0; written && done < bytes.size();) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A short write goes round again for the rest; zero bytes written counts as failure, which
        // also keeps the loop from spinning.
        written = n > 0;
        if (written)
            done += static_cast<std::size_t>(n);
    }
    // Closed even after a failed write, and its result counts, since an error in storing the data
    // may only show up here.
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    return closed && written;
}

bool TemporarySibling::moveOverTarget() {
    moved_ = created() && ::renameat(folder_, temporary_.c_str(), folder_, target_.c_str()) == 0;
    return moved_;
}

} // namespace lanternmoth
