// The whole per-file step over arbitrary bytes stored as one source file (its extension is set
// by the build: LANTERNMOTH_FUZZ_EXTENSION): read, hash, cache lookup, decoding, parse, the
// plugin's analysis with import resolution against a small project, and the cache write.
// The step must give a record for the real bytes that the cache reads back unchanged and
// answers again on the next lookup.

#include "FuzzCheck.h"

#include "Cache/Hashing.h"
#include "Cache/ProjectCache.h"
#include "Pipeline/FileAnalysisStep.h"
#include "Resolution/TSConfigResolver.h"
#include "support/TempDir.h"
#include "SymbolScanner.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace lanternmoth;

namespace {

struct Scratch {
    testing::ScopedTestHome home;
    testing::TempDir root;
    PluginByExt pluginByExt = makePluginByExt(SymbolScanner::withDefaultPlugins().plugins);
    std::optional<TSConfigResolver> tsconfig;
    std::optional<RecordsFolder> records = ProjectCache::openRecordsFolder(root.path());
    std::string relPath = std::string("src/fuzzed.") + LANTERNMOTH_FUZZ_EXTENSION;

    Scratch() {
        // Something for imports to resolve to, relative, mapped and absolute alike.
        testing::writeFile(root / "src/util.ts", "");
        testing::writeFile(root / "src/lib/index.tsx", "");
        testing::writeFile(root / "pkg/__init__.py", "");
        testing::writeFile(root / "pkg/mod.py", "");
        testing::writeFile(root / "src/helpers.py", "");
        testing::writeFile(root / "tsconfig.json", R"({"compilerOptions": {"baseUrl": ".", "paths": {"@/*": ["src/*"]}}})");
        tsconfig = TSConfigResolver::loadIfPresent(root.path());
    }

    FileStepContext context() const {
        return FileStepContext{
            root.path(), records ? &*records : nullptr, &pluginByExt, tsconfig ? &*tsconfig : nullptr, {}};
    }
};

bool wellFormed(const Symbol& symbol, std::string_view relPath) {
    const TextRange& r = symbol.range;
    bool ordered = r.startLine < r.endLine || (r.startLine == r.endLine && r.startCol <= r.endCol);
    return symbol.id.starts_with(std::string(relPath) + ":") && r.startLine >= 1 && r.startCol >= 1 && ordered &&
           symbol.refsIn.empty() && symbol.refsOut.empty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Scratch scratch;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const EnumeratedFile file{scratch.root / scratch.relPath, scratch.relPath, LANTERNMOTH_FUZZ_EXTENSION};
    testing::writeFile(file.url, bytes);

    FileStepResult first = parseAndCache(file, scratch.context());
    fuzz::check(first.record.has_value(), "a claimed extension always gives a record");
    const CachedFileResult& record = *first.record;
    fuzz::check(record.fileHash == sha256Hex(bytes), "the record carries the hash of the real bytes");
    for (const Symbol& symbol : record.symbols)
        fuzz::check(wellFormed(symbol, scratch.relPath), "symbols carry the file's id prefix and a forward range");
    for (const ResolutionDiagnostic& diagnostic : record.diagnostics)
        fuzz::check(diagnostic.importerPath == scratch.relPath, "diagnostics name the importing file");

    fuzz::check(first.stored, "the record is stored");
    fuzz::check(ProjectCache::loadFile(scratch.root.path(), scratch.relPath) == record, "the stored record reads back");
    FileStepResult second = parseAndCache(file, scratch.context());
    fuzz::check(second.record == record, "the next lookup answers from the cache with the same record");
    return 0;
}
