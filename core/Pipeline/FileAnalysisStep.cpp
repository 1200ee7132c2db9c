#include "Pipeline/FileAnalysisStep.h"

#include "Cache/Hashing.h"
#include "Cache/ProjectCache.h"
#include "Cache/RecordsFolder.h"
#include "Parsing/ParseMemory.h"
#include "Parsing/TreeSitter.h"
#include "Parsing/Utf16Text.h"
#include "Support/BackgroundDisposal.h"
#include "Support/FileBytes.h"
#include "SymbolScanner.h"

#include <malloc.h>

namespace lanternmoth {

namespace {

constexpr std::uint64_t kGiveBackAfterBytes = std::uint64_t(256) << 20;

bool cancelled(const FileStepContext& context) { return context.isCancelled && context.isCancelled(); }

/// The error that stops the step, with its parser, tree and partial results freed in the
/// background: the scan ends without waiting for millions of nodes to be taken apart.
SymbolScannerError leaving(SymbolScannerError error, ts::Parser parser, ts::TreePtr tree,
                           FileAnalysisResult partial = {}) {
    disposeInBackground([parser = std::make_shared<ts::Parser>(std::move(parser)),
                         tree = std::shared_ptr<TSTree>(std::move(tree)),
                         partial = std::make_shared<FileAnalysisResult>(std::move(partial))] {});
    return error;
}

/// The error for a step stopped on the way: cancelled, past the memory its parse may take, or
/// out of memory altogether.
SymbolScannerError stoppedError(const EnumeratedFile& file, const FileStepContext& context,
                                const ts::ParseMemoryAccount& memory) {
    if (cancelled(context))
        return SymbolScannerError::cancelled();
    if (memory.ranOutOfMemory())
        return SymbolScannerError::analysisOutOfMemory(file.url);
    return SymbolScannerError::parseOutgrewMemory(file.url, memory.limit());
}

/// The stored record, when it was made from these bytes and in a tree that answers every
/// existence question of its analysis the same way.
std::optional<FileStepResult> reusableRecord(const std::string& name, const std::string& hash,
                                             const std::string& relPath, const FileStepContext& context) {
    if (!context.probeLedger || !context.probeAnswers)
        return std::nullopt;
    const ProbeLedger::Entry* entry = context.probeLedger->find(relPath);
    if (!entry)
        return std::nullopt;
    std::optional<std::string> bytes = context.records->readBytes(name);
    if (!bytes || ProbeLedger::digest(*bytes) != entry->recordDigest)
        return std::nullopt;
    FileStepResult result;
    try {
        // Its calls are read back when linking.
        result.record = decodeCachedFileResult(*bytes, RecordParts::symbolsAndDiagnostics);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (result.record->fileHash != hash || !context.probeAnswers->stillHold(*entry))
        return std::nullopt;
    result.stored = result.reused = true;
    result.recordDigest = entry->recordDigest;
    return result;
}

/// The step after its cancellation check; every allocation it makes may fail.
FileStepResult analyse(const EnumeratedFile& file, const FileStepContext& context) {
    const std::string bytes = readFileBytes(file.url);
    const std::string hash = sha256Hex(bytes);

    const std::optional<std::string> recordName =
        context.records ? std::optional(RecordsFolder::recordName(file.relPath)) : std::nullopt;
    if (recordName)
        if (auto reused = reusableRecord(*recordName, hash, file.relPath, context))
            return std::move(*reused);

    auto plugin = context.pluginByExt->find(file.ext);
    if (plugin == context.pluginByExt->end())
        return {};

    const ParseAdmission::Ticket admitted =
        context.parseAdmission ? context.parseAdmission->admit(bytes.size()) : ParseAdmission::Ticket{};
    std::optional<ts::ParseMemoryAccount> memory(std::in_place, admitted.limit());
    const ts::StopCheck stop = [&] { return memory->exceeded() || cancelled(context); };
    // Invalid UTF-8 sequences become U+FFFD, so a file with a stray Latin-1 byte still yields
    // its declarations; the record keeps the hash of the real bytes.
    const std::u16string source = utf8ToUtf16(bytes);
    ts::Parser parser;
    parser.setLanguage(plugin->second->language(file.ext));
    ts::TreePtr tree = parser.parseUtf16(source, stop);
    if (stop())
        throw leaving(stoppedError(file, context, *memory), std::move(parser), std::move(tree));
    if (!tree)
        throw SymbolScannerError::parseFailed(file.url);

    FileStepResult result;
    PathProbeRecording probes;
    FileAnalysisResult analysis = plugin->second->analyzeFile(
        {file.url, file.relPath, context.rootURL, source, tree.get(), context.tsconfig, &stop});
    if (stop())
        throw leaving(stoppedError(file, context, *memory), std::move(parser), std::move(tree), std::move(analysis));
    result.probes = probes.take();
    // Taking the tree and the parser apart only frees, so the account has nothing left to stop;
    // it goes first, as asking the allocator the size of every block freed was an eighth of
    // the freeing.
    const std::uint64_t peak = memory->peak();
    memory.reset();
    tree.reset();
    // The allocator keeps what a large tree freed for the thread that had it; the next large
    // file, admitted now, may run on another thread and would come on top of it.
    if (peak >= kGiveBackAfterBytes)
        malloc_trim(0);

    result.record = CachedFileResult{hash, std::move(analysis.symbols), std::move(analysis.imports),
                                     std::move(analysis.calls), std::move(analysis.diagnostics)};
    if (recordName)
        result.unwritten = UnwrittenRecord{*recordName};
    return result;
}

} // namespace

FileStepResult analyseForCache(const EnumeratedFile& file, const FileStepContext& context) {
    if (cancelled(context))
        throw SymbolScannerError::cancelled();
    try {
        return analyse(file, context);
    } catch (const std::bad_alloc&) {
        throw SymbolScannerError::analysisOutOfMemory(file.url);
    }
}

void writeRecord(FileStepResult& result, const FileStepContext& context) {
    if (!result.unwritten || !context.records)
        return;
    try {
        // Encoded here rather than where the record was made: a scan writes on a thread of its
        // own, which has time to spare. A record the cache cannot take (a name that is not
        // UTF-8) is not stored.
        if (const std::optional<std::string> bytes = ProjectCache::encodeRecord(*result.record)) {
            result.stored = context.records->replace(result.unwritten->name, *bytes);
            if (result.stored)
                result.recordDigest = ProbeLedger::digest(*bytes);
        }
    } catch (const std::exception&) {
        result.stored = false;
    }
    result.unwritten.reset();
}

FileStepResult parseAndCache(const EnumeratedFile& file, const FileStepContext& context) {
    FileStepResult result = analyseForCache(file, context);
    writeRecord(result, context);
    return result;
}

} // namespace lanternmoth
