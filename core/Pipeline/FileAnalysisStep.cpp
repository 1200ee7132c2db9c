#include "Pipeline/FileAnalysisStep.h"

#include "Cache/Hashing.h"
#include "Cache/ProjectCache.h"
#include "Support/FileBytes.h"
#include "Parsing/TreeSitter.h"
#include "Parsing/Utf16Text.h"
#include "SymbolScanner.h"

namespace lanternmoth {

namespace {

std::optional<CachedFileResult> reusableRecord(const std::optional<std::filesystem::path>& location,
                                               const std::string& hash) {
    if (!location) return std::nullopt;
    auto record = ProjectCache::loadRecord(*location);
    if (!record || record->fileHash != hash) return std::nullopt;
    return record;
}

} // namespace

FileStepResult parseAndCache(const EnumeratedFile& file, const FileStepContext& context) {
    if (context.isCancelled && context.isCancelled()) throw SymbolScannerError::cancelled();

    const std::string bytes = readFileBytes(file.url);
    const std::string hash = sha256Hex(bytes);

    if (auto record = reusableRecord(ProjectCache::fileRecordURL(context.rootURL, file.relPath), hash))
        return {std::move(record), true};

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
    tree.reset();

    FileStepResult result;
    result.record = CachedFileResult{hash, std::move(analysis.symbols), std::move(analysis.imports),
                                     std::move(analysis.calls), std::move(analysis.diagnostics)};
    if (auto location = ProjectCache::fileRecordURL(context.rootURL, file.relPath))
        result.stored = ProjectCache::saveRecord(*result.record, *location);
    return result;
}

} // namespace lanternmoth
