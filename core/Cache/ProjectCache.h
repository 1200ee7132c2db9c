#pragma once
// The per-project analysis cache on disk:
//   $XDG_DATA_HOME/Lanternmoth/cache/v2/<sha256 of root path>/meta.json
//   $XDG_DATA_HOME/Lanternmoth/cache/v2/<sha256 of root path>/files/<sha256 of relPath>.json
//   $XDG_DATA_HOME/Lanternmoth/cache/v2/<sha256 of root path>/probes.bin (what the records' imports depended on)
// Nothing here throws or reports: loads give nothing, stores do nothing on failure. Every
// write replaces its file atomically, so readers (and crashes) never see a torn record, through
// a TemporarySibling, which never writes through a link; no folder is created through a link
// inside the cache root either.

#include "Cache/CachedFileResult.h"
#include "Cache/ProbeLedger.h"
#include "Cache/RecordsFolder.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lanternmoth {

/// The layout of the records and metadata; a project cache of another schema is emptied before
/// a scan uses it.
inline constexpr std::int64_t cacheSchema = 3;

struct ProjectCacheMeta {
    std::int64_t schema = cacheSchema;
    std::string keyHash;
    ReferenceSeconds updatedAt = 0;

    bool operator==(const ProjectCacheMeta&) const = default;
};

Json toJson(const ProjectCacheMeta& meta);
/// Strict decoding; throws DecodeError.
ProjectCacheMeta projectCacheMetaFromJson(const Json& value);

namespace ProjectCache {

namespace fs = std::filesystem;

/// The cache root, created if missing; nothing when it cannot be had.
std::optional<fs::path> cacheRootURL();
/// The record file of one source file; nothing when the project folder cannot be had.
std::optional<fs::path> fileRecordURL(const fs::path& projectRoot, std::string_view relPath);
/// The project's "files" folder, created if missing; nothing when it cannot be had.
std::optional<fs::path> recordsFolderURL(const fs::path& projectRoot);
/// The same folder held open, as a scan uses it; nothing when it cannot be had or opened.
std::optional<RecordsFolder> openRecordsFolder(const fs::path& projectRoot);

std::optional<ProjectCacheMeta> loadMeta(const fs::path& projectRoot);
/// Returns whether the metadata was stored.
bool saveMeta(const ProjectCacheMeta& meta, const fs::path& projectRoot);
std::optional<CachedFileResult> loadFile(const fs::path& projectRoot, std::string_view relPath);
/// Returns whether the record was stored.
bool saveFile(const CachedFileResult& record, const fs::path& projectRoot, std::string_view relPath);

/// Reads and decodes one record file (the parts asked for); nothing on any failure.
std::optional<CachedFileResult> loadRecord(const fs::path& recordFile, RecordParts parts = RecordParts::all);
/// Encodes (compact, sorted) and atomically replaces one record file; false on any failure.
bool saveRecord(const CachedFileResult& record, const fs::path& recordFile);
/// The bytes saveRecord() would write; nothing for a text that is not valid UTF-8.
std::optional<std::string> encodeRecord(const CachedFileResult& record);
/// Atomically replaces one file with the bytes; false on any failure.
bool saveBytes(std::string_view bytes, const fs::path& file);

/// An empty ledger when there is none or it is damaged.
ProbeLedger loadProbeLedger(const fs::path& projectRoot);
bool saveProbeLedger(const ProbeLedger& ledger, const fs::path& projectRoot);
/// Stores bytes a ledger encoded.
bool saveProbeLedgerBytes(std::string_view bytes, const fs::path& projectRoot);

/// Empties the project's cache, leaving its folder and an empty "files" folder. False when it
/// could not be emptied (a folder that cannot be written, say): then nothing stored for the
/// project may be trusted.
bool invalidateProject(const fs::path& projectRoot);
/// The project's folder, created with its "files" folder if missing; nothing when it cannot be had.
std::optional<fs::path> projectFolderURL(const fs::path& projectRoot);
/// Removes the temporaries that writes cut short left in the project's cache (links are removed,
/// not followed). Only safe while no scan of the project writes (see ProjectScanLock).
void removeLeftoverTemporaries(const fs::path& projectRoot);
/// Empties the whole cache, leaving the cache root present and empty.
void clearAll();

} // namespace ProjectCache
} // namespace lanternmoth
