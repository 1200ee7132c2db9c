#pragma once
// The work a scan does for one accepted source file: read and hash it, reuse its cache record
// when the hash matches and every existence answer its imports depended on still holds, else
// parse, analyse and store a new record.

#include "Cache/CachedFileResult.h"
#include "Pipeline/ParseAdmission.h"
#include "Pipeline/ProbeAnswers.h"
#include "Pipeline/SourceWalk.h"
#include "Support/PathProbeRecording.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace lanternmoth {

class RecordsFolder;
struct TSConfigResolver;

/// What every step of one scan shares; nothing in it changes while the scan runs.
struct FileStepContext {
    std::filesystem::path rootURL;
    /// Where the records go; none when the cache folder cannot be had.
    const RecordsFolder* records = nullptr;
    const PluginByExt* pluginByExt = nullptr;
    const TSConfigResolver* tsconfig = nullptr;
    /// Polled at the start of the step and now and then while it parses and analyses.
    std::function<bool()> isCancelled;
    /// What the stored records depended on; without both, no record is reused.
    const ProbeLedger* probeLedger = nullptr;
    ProbeAnswers* probeAnswers = nullptr;
    /// Bounds the memory of the parses in work at once; without it, nothing does.
    ParseAdmission* parseAdmission = nullptr;
};

/// A fresh record waiting to be encoded and to replace the file `name` of the records folder.
struct UnwrittenRecord {
    std::string name;
};

struct FileStepResult {
    std::optional<CachedFileResult> record;
    /// False when the record could not be written to the cache (no cache folder, a failed
    /// write), or is not written yet: the linking pass then has to take it from memory.
    bool stored = false;
    /// True when the stored record was reused: its ledger entry holds as it is.
    bool reused = false;
    /// Of the stored record's bytes.
    std::uint64_t recordDigest = 0;
    /// The existence answers a fresh analysis got.
    std::vector<PathProbe> probes;
    /// Set by analyseForCache() for a fresh record when there is a cache to take it.
    std::optional<UnwrittenRecord> unwritten;
};

/// Throws SymbolScannerError (cancelled, parseFailed: also when the parse outgrows the memory
/// budget or the step runs out of memory), std::filesystem::filesystem_error when the file
/// cannot be read, and ts::LanguageError when the grammar cannot be set.
FileStepResult parseAndCache(const EnumeratedFile& file, const FileStepContext& context);
/// The same, except that a fresh record is left unwritten for writeRecord(), which another
/// thread may run.
FileStepResult analyseForCache(const EnumeratedFile& file, const FileStepContext& context);
/// Encodes and writes the result's unwritten record, if any, into the context's records folder,
/// and tells the result whether it is stored. Never throws.
void writeRecord(FileStepResult& result, const FileStepContext& context);

} // namespace lanternmoth
