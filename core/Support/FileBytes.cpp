/*
 * Reads whole files through one routine that takes an already opened descriptor, whether it was
 * opened by path or relative to a folder. That routine reports how the read ended as a
 * RegularFileRead and closes the descriptor on every way out. The public functions differ in what
 * they make of the outcome: hand it on, throw it as a filesystem_error, or reduce it to an empty
 * optional.
 */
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
        if (fd >= 0)
            close(fd);
    }
};

RegularFileRead failed(int error) { return {RegularFileRead::Outcome::failed, {}, error, 0, 0}; }
RegularFileRead tooLarge(std::uintmax_t size) { return {RegularFileRead::Outcome::tooLarge, {}, 0, 0, size}; }

/// Non-blocking, so that opening a pipe returns at once; fstat then turns it away.
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

/// Reads the file `fd` opened (-1 with errno set when it could not be opened), and closes it.
RegularFileRead readOpened(int fd, std::uintmax_t maxBytes) {
    const FileDescriptor file{fd};
    if (file.fd < 0)
        return failed(errno);
    struct stat info {};
    // Asks about the descriptor, not the path, so the file checked is the one that is read even if
    // the path is replaced meanwhile.
    if (fstat(file.fd, &info) != 0)
        return failed(errno);
    if (!S_ISREG(info.st_mode))
        return {RegularFileRead::Outcome::notRegularFile, {}, 0, info.st_mode & S_IFMT, 0};
    const auto size = static_cast<std::uintmax_t>(info.st_size);
    if (size > maxBytes)
        return tooLarge(size);
    // Read straight into the string while the size holds; whatever follows (the file grew,
    // or it reports no size) goes through a buffer, so that the end costs no zero-filling.
    RegularFileRead result;
    std::string& bytes = result.bytes;
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t filled = 0;
    char spill[1 << 16];
    while (true) {
        // Once the expected size is filled, `filled` equals bytes.size() and stays equal, since
        // each spill read raises both. A file of 10 bytes that grows to 12 gives 10 directly, 2
        // through the spill, then the 0 that ends the loop.
        const bool direct = filled < bytes.size();
        ssize_t n =
            direct ? read(file.fd, bytes.data() + filled, bytes.size() - filled) : read(file.fd, spill, sizeof spill);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failed(errno);
        }
        if (n == 0)
            break;
        if (!direct)
            bytes.append(spill, static_cast<std::size_t>(n));
        filled += static_cast<std::size_t>(n);
        if (filled > maxBytes)
            return tooLarge(filled);
    }
    // Cuts off the unfilled tail when the file turned out shorter than fstat said.
    bytes.resize(filled);
    return result;
}

std::optional<std::string> bytesIfRead(RegularFileRead file) {
    if (file.outcome != RegularFileRead::Outcome::read)
        return std::nullopt;
    return std::move(file.bytes);
}

} // namespace

RegularFileRead readRegularFile(const std::filesystem::path& path, std::uintmax_t maxBytes) {
    return readOpened(openPath(path.native(), kReadFlags), maxBytes);
}

std::string readFileBytes(const std::filesystem::path& path) {
    RegularFileRead file = readRegularFile(path);
    switch (file.outcome) {
    case RegularFileRead::Outcome::read: return std::move(file.bytes);
    case RegularFileRead::Outcome::failed: break;
    // These outcomes carry no errno, so a matching one is chosen for the exception.
    case RegularFileRead::Outcome::notRegularFile: file.error = file.type == S_IFDIR ? EISDIR : EINVAL; break;
    case RegularFileRead::Outcome::tooLarge: file.error = EFBIG; break;
    }
    throw std::filesystem::filesystem_error("Cannot read source file", path,
                                            std::error_code(file.error, std::generic_category()));
}

std::optional<std::string> readFileIfPossible(const std::filesystem::path& path) {
    try {
        return bytesIfRead(readRegularFile(path));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<std::string> readFileIfPossibleIn(int folder, const std::string& name) {
    try {
        // Only the descriptor opened here is closed; `folder` stays open for the caller.
        return bytesIfRead(
            readOpened(::openat(folder, name.c_str(), kReadFlags), std::numeric_limits<std::uintmax_t>::max()));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

} // namespace lanternmoth
