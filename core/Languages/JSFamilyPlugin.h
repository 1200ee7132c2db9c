#pragma once
// The analyser for JavaScript and TypeScript sources: function declarations, methods and
// arrow functions bound to variables, import statements, and calls of plain identifiers.

#include "Languages/LanguagePlugin.h"

#include <string_view>
#include <vector>

namespace lanternmoth {

class JSFamilyPlugin final : public LanguagePlugin {
public:
    /// Compiles the queries every analysis shares, once per process, so that no scan waits for them.
    JSFamilyPlugin();
    std::string id() const override { return "js-family"; }
    std::vector<std::string> fileExtensions() const override { return {"ts", "tsx", "js", "jsx"}; }
    /// The TSX grammar for every extension: it is a superset that also reads JSX in plain .js files.
    const TSLanguage* language(std::string_view fileExtension) const override;
    FileAnalysisResult analyzeFile(const AnalysisInput& input) const override;

    /// The exact query texts the analysis compiles, for tools that time the query work alone.
    static std::vector<std::string_view> querySources();
};

/// A function whose name starts with an upper-case letter (Lu or Lt) is taken for a UI component.
SymbolKind classifyFunction(std::string_view name);

} // namespace lanternmoth
