/*
 * Treats a source as whitespace-separated words, of which a few are commands that consume the
 * words after them and the rest are skipped; calls are attributed to the file's single function.
 * Atomic counters around the work let scans on several threads be measured.
 */
#include "support/FakePlugin.h"

#include "Parsing/TreeSitter.h"
#include "Parsing/Utf16Text.h"

#include <sstream>
#include <thread>

namespace lanternmoth::testing {

const TSLanguage* FakePlugin::language(std::string_view) const { return tree_sitter_python(); }

FileAnalysisResult FakePlugin::analyzeFile(const AnalysisInput& input) const {
    int now = ++running;
    // A failed exchange reloads seen, so the loop ends once a maximum at least as large is stored:
    // with now 3 and seen 2 it writes 3, but stops if another thread got to 4 first.
    for (int seen = maxRunning.load(); now > seen && !maxRunning.compare_exchange_weak(seen, now);) {
    }
    ++analyses;
    if (delay.count() > 0) std::this_thread::sleep_for(delay);

    FileAnalysisResult result;
    std::string stem = input.fileURL.stem().string();
    std::string self = makeSymbolId(input.fileRelPath, stem, SymbolKind::function);
    result.symbols.push_back(Symbol{self, SymbolKind::function, TextRange{1, 1, 1, 2}, {}, {}});
    std::istringstream lines(utf16ToUtf8(input.source));
    for (std::string word; lines >> word;) {
        if (word == "call") {
            std::string callee;
            lines >> callee;
            result.calls.push_back({self, callee});
        } else if (word == "import") {
            std::string name, path;
            lines >> name >> path;
            result.imports[name] = path;
        } else if (word == "sleep") {
            int milliseconds = 0;
            lines >> milliseconds;
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        } else if (word == "missing") {
            std::string what;
            lines >> what;
            result.diagnostics.push_back({input.fileRelPath, what, ResolutionDiagnostic::Reason::fileNotFound, "gone"});
        }
    }
    --running;
    return result;
}

} // namespace lanternmoth::testing
