#include "Pipeline/FileAnalysisStep.h"

#include "Cache/Hashing.h"
#include "Cache/ProjectCache.h"
#include "Parsing/TreeSitter.h"
#include "Parsing/Utf16Text.h"
#include "Support/BackgroundDisposal.h"
#include "Support/FileBytes.h"
#include "SymbolScanner.h"

namespace lanternmoth {

namespace {

bool cancelled(const FileStepContext& context) { return context.isCancelled && context.isCancelled(); }

/// The cancellation error, with the step's tree (and partial results) freed in the background:
/// a cancelled scan ends without waiting for a tree of millions of nodes to be taken apart.
SymbolScannerError cancelledLeaving(ts::TreePtr tree, FileAnalysisResult partial = {}) {
    disposeInBackground([tree = std::shared_ptr<TSTree>(std::move(tree)),
                         partial = std::make_shared<FileAnalysisResult>(std::move(partial))] {});
    return SymbolScannerError::cancelled();
}

/// The stored record, when it was made from these bytes and in a tree that answers every
/// existence question of its analysis the same way.
std::optional<FileStepResult> reusableRecord(const std::filesystem::path& location, const std::string& hash,
                                             const std::string& relPath, const FileStepContext& context) {
    if (!context.probeLedger || !context.probeAnswers) return std::nullopt;
    const ProbeLedger::Entry* entry = context.probeLedger->find(relPath);
    if (!entry) return std::nullopt;
    std::optional<std::string> bytes = readFileIfPossible(location);
    if (!bytes || ProbeLedger::digest(*bytes) != entry->recordDigest) return std::nullopt;
    FileStepResult result;
    try {
        // Its calls are read back when linking.
        result.record = decodeCachedFileResult(*bytes, RecordParts::symbolsAndDiagnostics);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (result.record->fileHash != hash || !context.probeAnswers->stillHold(*entry)) return std::nullopt;
    result.stored = result.reused = true;
    result.recordDigest = entry->recordDigest;
    return result;
}

} // namespace

FileStepResult parseAndCache(const EnumeratedFile& file, const FileStepContext& context) {
    if (cancelled(context)) throw SymbolScannerError::cancelled();

    const std::string bytes = readFileBytes(file.url);
    const std::string hash = sha256Hex(bytes);

    const std::optional<std::filesystem::path> location =
        context.recordsFolder ? std::optional(ProjectCache::recordURLIn(*context.recordsFolder, file.relPath)) : std::nullopt;
    if (location)
        if (auto reused = reusableRecord(*location, hash, file.relPath, context)) return std::move(*reused);

    auto plugin = context.pluginByExt->find(file.ext);
    if (plugin == context.pluginByExt->end()) return {};

    // Invalid UTF-8 sequences become U+FFFD, so a file with a stray Latin-1 byte still yields
    // its declarations; the record keeps the hash of the real bytes.
    const std::u16string source = utf8ToUtf16(bytes);
    ts::Parser parser;
    parser.setLanguage(plugin->second->language(file.ext));
    ts::TreePtr tree = parser.parseUtf16(source, context.isCancelled);
    if (cancelled(context)) throw cancelledLeaving(std::move(tree));
    if (!tree) throw SymbolScannerError::parseFailed(file.url);

    FileStepResult result;
    PathProbeRecording probes;
    FileAnalysisResult analysis =
        plugin->second->analyzeFile({file.url, file.relPath, context.rootURL, source, tree.get(), context.tsconfig,
                                     context.isCancelled ? &context.isCancelled : nullptr});
    if (cancelled(context)) throw cancelledLeaving(std::move(tree), std::move(analysis));
    result.probes = probes.take();
    tree.reset();

    result.record = CachedFileResult{hash, std::move(analysis.symbols), std::move(analysis.imports),
                                     std::move(analysis.calls), std::move(analysis.diagnostics)};
    if (location)
        if (std::optional<std::string> bytes = ProjectCache::encodeRecord(*result.record)) {
            result.stored = ProjectCache::saveBytes(*bytes, *location);
            result.recordDigest = ProbeLedger::digest(*bytes);
        }
    return result;
}

} // namespace lanternmoth
