/*
 * Reads a whole regular file into memory and offers two ways to report failure over one shared
 * reader: an exception carrying the errno, or an empty optional that drops the reason.
 */
#include "FileBytes.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lanternmoth {

namespace {

struct FileDescriptor {
    int fd;
    ~FileDescriptor() {
        if (fd >= 0) close(fd);
    }
};

/// 0 on success, else the errno of the failure.
int readRegularFile(const std::filesystem::path& path, std::string& bytes) {
    // Non-blocking, so that opening a pipe returns at once; fstat then turns it away.
    FileDescriptor file{open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (file.fd < 0) return errno;
    struct stat info {};
    if (fstat(file.fd, &info) != 0) return errno;
    // Tested before the general check, so that a directory reports EISDIR rather than EINVAL.
    if (S_ISDIR(info.st_mode)) return EISDIR;
    if (!S_ISREG(info.st_mode)) return EINVAL;
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    while (true) {
        // Asking `read` for 0 bytes would return 0 and look like the end. A 10-byte file fills its
        // 10 bytes first, then gets 65536 more, and the next read returns the real 0.
        if (filled == bytes.size()) bytes.resize(bytes.size() + 65536); // the file grew, or st_size was 0
        ssize_t n = read(file.fd, bytes.data() + filled, bytes.size() - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    // Cuts off the unused tail, or the result would end in zero bytes.
    bytes.resize(filled);
    return 0;
}

} // namespace

std::string readFileBytes(const std::filesystem::path& path) {
    std::string bytes;
    if (int error = readRegularFile(path, bytes))
        throw std::filesystem::filesystem_error("Cannot read source file", path,
                                                std::error_code(error, std::generic_category()));
    return bytes;
}

std::optional<std::string> readFileIfPossible(const std::filesystem::path& path) {
    std::string bytes;
    if (readRegularFile(path, bytes) != 0) return std::nullopt;
    return bytes;
}

} // namespace lanternmoth
