#include "Support/FileBytes.h"

#include "Support/ReachablePath.h"

#include <cerrno>
#include <new>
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
    FileDescriptor file{openPath(path.native(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (file.fd < 0) return errno;
    struct stat info {};
    if (fstat(file.fd, &info) != 0) return errno;
    if (S_ISDIR(info.st_mode)) return EISDIR;
    if (!S_ISREG(info.st_mode)) return EINVAL;
    // Read straight into the string while the size holds; whatever follows (the file grew,
    // or it reports no size) goes through a buffer, so that the end costs no zero-filling.
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    char spill[1 << 16];
    while (true) {
        const bool direct = filled < bytes.size();
        ssize_t n = direct ? read(file.fd, bytes.data() + filled, bytes.size() - filled) : read(file.fd, spill, sizeof spill);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) break;
        if (!direct) bytes.append(spill, static_cast<std::size_t>(n));
        filled += static_cast<std::size_t>(n);
    }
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
    try {
        if (readRegularFile(path, bytes) != 0) return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace lanternmoth
