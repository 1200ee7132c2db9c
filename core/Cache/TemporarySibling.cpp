#include "Cache/TemporarySibling.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>

namespace lanternmoth {

namespace {

constexpr int kAttempts = 16;

/// Nothing when no randomness can be had.
std::optional<std::filesystem::path> unpredictableSiblingName(const std::filesystem::path& target) {
    std::uint64_t random = 0;
    if (::getrandom(&random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
        return std::nullopt;
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(random));
    std::filesystem::path name = target;
    name += std::string(kTemporaryMarker) + digits;
    return name;
}

} // namespace

TemporarySibling::TemporarySibling(const std::filesystem::path& target) : target_(target) {
    for (int attempt = 0; attempt < kAttempts && fd_ < 0; ++attempt) {
        std::optional<std::filesystem::path> name = unpredictableSiblingName(target);
        if (!name)
            return;
        fd_ = ::open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd_ >= 0)
            path_ = std::move(*name);
        else if (errno != EEXIST)
            return;
    }
}

TemporarySibling::~TemporarySibling() {
    if (fd_ >= 0)
        ::close(fd_);
    if (created() && !moved_)
        ::unlink(path_.c_str());
}

bool TemporarySibling::writeAndClose(std::string_view bytes) {
    if (fd_ < 0)
        return false;
    bool written = true;
    for (std::size_t done = 0; written && done < bytes.size();) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        if (written)
            done += static_cast<std::size_t>(n);
    }
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    return closed && written;
}

bool TemporarySibling::moveOverTarget() {
    std::error_code ec;
    std::filesystem::rename(path_, target_, ec);
    moved_ = !ec;
    return moved_;
}

} // namespace lanternmoth
