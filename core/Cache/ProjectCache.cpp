#include "Cache/ProjectCache.h"

#include "Cache/Hashing.h"
#include "Cache/RecordEncoding.h"
#include "Cache/TemporarySibling.h"
#include "Support/FileBytes.h"
#include "Support/Paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace lanternmoth {

Json toJson(const ProjectCacheMeta& meta) {
    return Json{{"schema", meta.schema}, {"keyHash", meta.keyHash}, {"updatedAt", meta.updatedAt}};
}

ProjectCacheMeta projectCacheMetaFromJson(const Json& value) {
    using namespace json_fields;
    return ProjectCacheMeta{requireInteger(value, "schema"), requireString(value, "keyHash"),
                            requireNumber(value, "updatedAt")};
}

namespace ProjectCache {

namespace {

/// Only absolute settings count: a relative one would scatter caches over working folders.
std::optional<fs::path> absoluteFolderFromEnvironment(const char* variable) {
    const char* value = std::getenv(variable);
    if (!value || value[0] != '/')
        return std::nullopt;
    return fs::path(value);
}

std::optional<fs::path> userDataFolder() {
    if (auto data = absoluteFolderFromEnvironment("XDG_DATA_HOME"))
        return data;
    if (auto home = absoluteFolderFromEnvironment("HOME"))
        return *home / ".local" / "share";
    return std::nullopt;
}

/// Scan tasks create the same folders at the same time, so a folder that appeared under us
/// is a success: what matters is that one is there afterwards.
bool ensureFolder(const fs::path& folder) {
    std::error_code ec;
    if (fs::is_directory(folder, ec))
        return true; // the common case costs one stat
    fs::create_directories(folder, ec);
    return fs::is_directory(folder, ec);
}

bool isRealFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(path, ec));
}

/// A folder inside the cache root: only a real folder counts, never a link, so that nothing is
/// created or written through a link planted in the cache (whatever it points to).
bool ensureOwnFolder(const fs::path& folder) {
    if (isRealFolder(folder))
        return true;
    std::error_code ec;
    fs::create_directory(folder, ec);
    return isRealFolder(folder);
}

fs::path cacheRootPath(const fs::path& dataFolder) { return dataFolder / "Lanternmoth" / "cache" / "v2"; }

/// The project folder's name. A scan asks for it several times per file, so each thread keeps
/// the last one it computed.
const std::string& projectFolderName(const fs::path& projectRoot) {
    thread_local std::string lastRoot, lastName;
    if (lastName.empty() || projectRoot.native() != lastRoot) {
        lastRoot = projectRoot.native();
        lastName = sha256Hex(standardizePath(projectRoot));
    }
    return lastName;
}

fs::path projectFolderPath(const fs::path& dataFolder, const fs::path& projectRoot) {
    return cacheRootPath(dataFolder) / projectFolderName(projectRoot);
}

std::optional<fs::path> projectDirURL(const fs::path& projectRoot) {
    auto data = userDataFolder();
    if (!data)
        return std::nullopt;
    fs::path folder = projectFolderPath(*data, projectRoot);
    // The project folder is checked before "files" is made in it: were it a link, "files"
    // would land wherever the link points.
    if (isRealFolder(folder) && isRealFolder(folder / "files"))
        return folder;
    if (!cacheRootURL() || !ensureOwnFolder(folder) || !ensureOwnFolder(folder / "files"))
        return std::nullopt;
    return folder;
}

std::optional<fs::path> probeLedgerURL(const fs::path& projectRoot) {
    auto folder = projectDirURL(projectRoot);
    if (!folder)
        return std::nullopt;
    return *folder / "probes.bin";
}

std::optional<fs::path> metaURL(const fs::path& projectRoot) {
    auto folder = projectDirURL(projectRoot);
    if (!folder)
        return std::nullopt;
    return *folder / "meta.json";
}

/// Reads and decodes one stored document; any failure is a miss.
template <typename Decode>
auto loadDocument(const fs::path& file, Decode decode) -> std::optional<decltype(decode(std::string_view()))> {
    auto bytes = readFileIfPossible(file);
    if (!bytes)
        return std::nullopt;
    try {
        return decode(*bytes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

ProjectCacheMeta decodeProjectCacheMeta(std::string_view bytes) {
    return projectCacheMetaFromJson(json_fields::parse(bytes));
}

/// Readers (and a crash at any point) see the previous complete file or the new one. No
/// fsync: after a power loss a torn file only ever decodes as a miss.
std::optional<std::string> encodeDocument(const Json& document) {
    try {
        return document.dump();
    } catch (const Json::exception&) {
        return std::nullopt; // a text that is not valid UTF-8
    }
}

bool saveDocument(const Json& document, const fs::path& file) {
    std::optional<std::string> bytes = encodeDocument(document);
    return bytes && saveBytes(*bytes, file);
}

} // namespace

std::optional<fs::path> cacheRootURL() {
    auto data = userDataFolder();
    if (!data)
        return std::nullopt;
    fs::path root = cacheRootPath(*data);
    if (!ensureFolder(root))
        return std::nullopt;
    return root;
}

std::optional<fs::path> fileRecordURL(const fs::path& projectRoot, std::string_view relPath) {
    auto folder = recordsFolderURL(projectRoot);
    if (!folder)
        return std::nullopt;
    return *folder / RecordsFolder::recordName(relPath);
}

std::optional<fs::path> recordsFolderURL(const fs::path& projectRoot) {
    auto folder = projectDirURL(projectRoot);
    if (!folder)
        return std::nullopt;
    return *folder / "files";
}

std::optional<RecordsFolder> openRecordsFolder(const fs::path& projectRoot) {
    auto folder = recordsFolderURL(projectRoot);
    if (!folder)
        return std::nullopt;
    return RecordsFolder::open(*folder);
}

std::optional<ProjectCacheMeta> loadMeta(const fs::path& projectRoot) {
    auto file = metaURL(projectRoot);
    if (!file)
        return std::nullopt;
    return loadDocument(*file, decodeProjectCacheMeta);
}

bool saveMeta(const ProjectCacheMeta& meta, const fs::path& projectRoot) {
    auto file = metaURL(projectRoot);
    return file && saveDocument(toJson(meta), *file);
}

std::optional<CachedFileResult> loadFile(const fs::path& projectRoot, std::string_view relPath) {
    auto file = fileRecordURL(projectRoot, relPath);
    if (!file)
        return std::nullopt;
    return loadRecord(*file);
}

bool saveFile(const CachedFileResult& record, const fs::path& projectRoot, std::string_view relPath) {
    auto file = fileRecordURL(projectRoot, relPath);
    return file && saveRecord(record, *file);
}

std::optional<CachedFileResult> loadRecord(const fs::path& recordFile, RecordParts parts) {
    return loadDocument(recordFile, [parts](std::string_view bytes) { return decodeCachedFileResult(bytes, parts); });
}

bool saveRecord(const CachedFileResult& record, const fs::path& recordFile) {
    std::optional<std::string> bytes = encodeRecord(record);
    return bytes && saveBytes(*bytes, recordFile);
}

std::optional<std::string> encodeRecord(const CachedFileResult& record) { return encodeCachedFileResult(record); }

bool saveBytes(std::string_view bytes, const fs::path& file) {
    TemporarySibling temporary(file);
    return temporary.writeAndClose(bytes) && temporary.moveOverTarget();
}

ProbeLedger loadProbeLedger(const fs::path& projectRoot) {
    auto file = probeLedgerURL(projectRoot);
    if (!file)
        return {};
    auto bytes = readFileIfPossible(*file);
    return bytes ? ProbeLedger::decode(*bytes) : ProbeLedger{};
}

bool saveProbeLedger(const ProbeLedger& ledger, const fs::path& projectRoot) {
    return saveProbeLedgerBytes(ledger.encode(), projectRoot);
}

bool saveProbeLedgerBytes(std::string_view bytes, const fs::path& projectRoot) {
    auto file = probeLedgerURL(projectRoot);
    return file && saveBytes(bytes, *file);
}

bool invalidateProject(const fs::path& projectRoot) {
    auto data = userDataFolder();
    if (!data)
        return false;
    // Whatever is at the folder's name goes; a link is removed, not what it points to.
    std::error_code ec;
    fs::remove_all(projectFolderPath(*data, projectRoot), ec);
    if (ec)
        return false;
    return projectDirURL(projectRoot).has_value(); // back as an empty folder with an empty "files" folder
}

std::optional<fs::path> projectFolderURL(const fs::path& projectRoot) { return projectDirURL(projectRoot); }

namespace {

/// Removes the entries of one folder whose names mark them as temporaries; tells whether there
/// were any. Read with readdir and removed relative to the folder opened: the records folder
/// holds a record per source file.
bool removeTemporariesIn(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* entries = ::fdopendir(fd);
    if (!entries) {
        ::close(fd);
        return false;
    }
    bool found = false;
    while (const dirent* entry = ::readdir(entries)) {
        if (std::string_view(entry->d_name).find(kTemporaryMarker) == std::string_view::npos)
            continue;
        found = true;
        ::unlinkat(fd, entry->d_name, 0); // a link goes, not what it points to; a folder stays
    }
    ::closedir(entries);
    return found;
}

} // namespace

void removeLeftoverTemporaries(const fs::path& projectRoot) {
    auto folder = projectDirURL(projectRoot);
    // Every scan keeps a temporary mark in the project folder while it runs, so a clean one
    // leaves none there, and the records folder need not be read.
    if (folder && removeTemporariesIn(*folder))
        removeTemporariesIn(*folder / "files");
}

void clearAll() {
    auto root = cacheRootURL();
    if (!root)
        return;
    std::error_code ec;
    fs::remove_all(*root, ec);
    cacheRootURL(); // the settings window shows the root, so it stays present
}

} // namespace ProjectCache
} // namespace lanternmoth
