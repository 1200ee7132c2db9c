/*
 * Carries one source file from disk to an analysis record. `parseAndCache` reads and hashes the
 * bytes, then returns the stored record if its hash matches; otherwise it picks a plugin by
 * extension, parses the UTF-16 text, has the plugin analyse the tree and saves the outcome. The
 * hash ties both halves together: it decides reuse now and is stored for the next comparison. Read
 * and parse failures leave as exceptions, while a file without a plugin gives an empty result.
 */
#include "FileAnalysisStep.h"

#include "Cache/Hashing.h"
#include "Cache/ProjectCache.h"
#include "Parsing/TreeSitter.h"
#include "Parsing/Utf16Text.h"
#include "SymbolScanner.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lanternmoth {

namespace {

// Closes the descriptor on every way out of the scope, throws included; the -1 of a failed `open`
// is left alone.
struct FileDescriptor {
    int fd;
    ~FileDescriptor() {
        if (fd >= 0) close(fd);
    }
};

[[noreturn]] void throwReadError(const std::filesystem::path& path, int error) {
    throw std::filesystem::filesystem_error("Cannot read source file", path,
                                            std::error_code(error, std::generic_category()));
}

// No location, no loadable record and a differing hash all end the same way, with a fresh parse.
std::optional<CachedFileResult> reusableRecord(const std::optional<std::filesystem::path>& location,
                                               const std::string& hash) {
    if (!location) return std::nullopt;
    auto record = ProjectCache::loadRecord(*location);
    if (!record || record->fileHash != hash) return std::nullopt;
    return record;
}

} // namespace

std::string readSourceFile(const std::filesystem::path& path) {
    FileDescriptor file{open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) throwReadError(path, errno);
    struct stat info {};
    if (fstat(file.fd, &info) != 0) throwReadError(path, errno);
    // A read-only `open` succeeds on a directory, so it is turned away here.
    if (S_ISDIR(info.st_mode)) throwReadError(path, EISDIR);
    std::string bytes;
    // The size is only a hint for the allocation; the loop reads until `read` returns 0, so a file
    // that grows meanwhile is still read to its end.
    if (info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[1 << 16];
    while (true) {
        ssize_t n = read(file.fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            throwReadError(path, errno);
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

FileStepResult parseAndCache(const EnumeratedFile& file, const FileStepContext& context) {
    if (context.isCancelled && context.isCancelled()) throw SymbolScannerError::cancelled();

    const std::string bytes = readSourceFile(file.url);
    const std::string hash = sha256Hex(bytes);

    if (auto record = reusableRecord(ProjectCache::fileRecordURL(context.rootURL, file.relPath), hash))
        return {std::move(record), true};

    // Looked up after the cache, so a matching record is returned even when no plugin handles the
    // extension.
    auto plugin = context.pluginByExt->find(file.ext);
    if (plugin == context.pluginByExt->end()) return {};

    // Invalid UTF-8 sequences become U+FFFD, so a file with a stray Latin-1 byte still yields
    // its declarations; the record keeps the hash of the real bytes.
    const std::u16string source = utf8ToUtf16(bytes);
    ts::Parser parser;
    parser.setLanguage(plugin->second->language(file.ext));
    ts::TreePtr tree = parser.parseUtf16(source);
    if (!tree) throw SymbolScannerError::parseFailed(file.url);

    FileAnalysisResult analysis =
        plugin->second->analyzeFile({file.url, file.relPath, context.rootURL, source, tree.get(), context.tsconfig});
    // Frees the syntax tree before the record is built and written.
    tree.reset();

    FileStepResult result;
    result.record = CachedFileResult{hash, std::move(analysis.symbols), std::move(analysis.imports),
                                     std::move(analysis.calls), std::move(analysis.diagnostics)};
    // The outcome of the save only sets `stored`; the fresh record is returned either way.
    if (auto location = ProjectCache::fileRecordURL(context.rootURL, file.relPath))
        result.stored = ProjectCache::saveRecord(*result.record, *location);
    return result;
}

} // namespace lanternmoth
