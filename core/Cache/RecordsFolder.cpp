/*
 * Reads and replaces record files by name, relative to one folder descriptor that the object owns
 * from open() until its destructor. Loading reads the bytes and decodes them, turning failures of
 * either step into nothing; replacing goes through a temporary created in the same open folder.
 */
#include "Cache/RecordsFolder.h"

#include "Cache/Hashing.h"
#include "Cache/TemporarySibling.h"
#include "Support/FileBytes.h"
#include "Support/ReachablePath.h"

#include <fcntl.h>
#include <unistd.h>

#include <exception>

namespace lanternmoth {

std::optional<RecordsFolder> RecordsFolder::open(const std::filesystem::path& folder) {
    // O_PATH: the folder is only ever named in the *at() calls, which need no right to list it.
    const int fd = openPath(folder.native(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    return RecordsFolder(fd);
}

// The source is left with -1, so only the new owner closes the descriptor.
RecordsFolder::RecordsFolder(RecordsFolder&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

RecordsFolder::~RecordsFolder() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::string RecordsFolder::recordName(std::string_view relPath) { return sha256Hex(relPath) + ".json"; }

std::optional<std::string> RecordsFolder::readBytes(const std::string& name) const {
    return readFileIfPossibleIn(fd_, name);
}

std::optional<CachedFileResult> RecordsFolder::load(const std::string& name, RecordParts parts) const {
    const std::optional<std::string> bytes = readBytes(name);
    if (!bytes)
        return std::nullopt;
    try {
        return decodeCachedFileResult(*bytes, parts);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool RecordsFolder::replace(const std::string& name, std::string_view bytes) const {
    TemporarySibling temporary(fd_, name);
    // The move is tried only after a complete write. If either step fails, the temporary's
    // destructor removes the file and the old record stays.
    return temporary.writeAndClose(bytes) && temporary.moveOverTarget();
}

} // namespace lanternmoth
