#pragma once
// The project's records folder, held open while a scan runs. Records are read, created and
// replaced by name in the open folder, so that each call looks up one name instead of walking
// the folder's whole path again (twice for every record written, once for every record read
// back), and a folder swapped for a link meanwhile is never written through.

#include "Cache/CachedFileResult.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lanternmoth {

class RecordsFolder {
public:
    /// Nothing when the folder cannot be opened, or is a link.
    static std::optional<RecordsFolder> open(const std::filesystem::path& folder);
    RecordsFolder(RecordsFolder&& other) noexcept;
    RecordsFolder& operator=(RecordsFolder&&) = delete;
    RecordsFolder(const RecordsFolder&) = delete;
    RecordsFolder& operator=(const RecordsFolder&) = delete;
    ~RecordsFolder();

    /// The name of a source file's record ("<sha256 of relPath>.json").
    static std::string recordName(std::string_view relPath);

    /// The record file's bytes; nothing on any failure (a pipe or a folder in its place included).
    std::optional<std::string> readBytes(const std::string& name) const;
    /// Reads and decodes one record (the parts asked for); nothing on any failure.
    std::optional<CachedFileResult> load(const std::string& name, RecordParts parts) const;
    /// Atomically replaces the record file with the bytes; false on any failure.
    bool replace(const std::string& name, std::string_view bytes) const;

private:
    explicit RecordsFolder(int fd) : fd_(fd) {}

    int fd_;
};

} // namespace lanternmoth
