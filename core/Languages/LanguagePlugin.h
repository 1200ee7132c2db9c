#pragma once
// The interface of a language analyser and what it reports for one file.

#include "Cache/CachedFileResult.h"

#include <tree_sitter/api.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lanternmoth {

struct TSConfigResolver;

struct FileAnalysisResult {
    /// Declared symbols, references empty, in the order found.
    std::vector<Symbol> symbols;
    ImportMap imports;
    std::vector<CachedCallSite> calls;
    /// One per import that did not resolve; `importerPath` is the file's relative path.
    std::vector<ResolutionDiagnostic> diagnostics;

    bool operator==(const FileAnalysisResult&) const = default;
};

/// What a plugin gets for one parsed file.
struct AnalysisInput {
    const std::filesystem::path& fileURL;
    const std::string& fileRelPath;
    const std::filesystem::path& rootURL;
    /// Exactly the text that was parsed, in UTF-16; node offsets are byte offsets into it.
    std::u16string_view source;
    const TSTree* tree;
    /// The project's path mapping, when it has one.
    const TSConfigResolver* tsconfig;
    /// Asked now and then during long work, when given: once it answers true the analysis may
    /// end early with partial results, which the caller then throws away.
    const std::function<bool()>* isCancelled = nullptr;
};

class LanguagePlugin {
public:
    virtual ~LanguagePlugin() = default;

    virtual std::string id() const = 0;
    /// Lower-case extensions without the dot.
    virtual std::vector<std::string> fileExtensions() const = 0;
    virtual const TSLanguage* language(std::string_view fileExtension) const = 0;
    /// Never throws and never waits.
    virtual FileAnalysisResult analyzeFile(const AnalysisInput& input) const = 0;
};

} // namespace lanternmoth
