#pragma once
// The analyser for Python sources: class and function definitions, import statements, and
// calls of a name or an attribute.

#include "Languages/LanguagePlugin.h"

#include <string_view>
#include <vector>

namespace lanternmoth {

class PythonPlugin final : public LanguagePlugin {
public:
    /// Compiles the queries every analysis shares, once per process, so that no scan waits for them.
    PythonPlugin();
    std::string id() const override { return "python"; }
    std::vector<std::string> fileExtensions() const override { return {"py"}; }
    const TSLanguage* language(std::string_view fileExtension) const override;
    FileAnalysisResult analyzeFile(const AnalysisInput& input) const override;

    /// The exact query texts the analysis compiles, for tools that time the query work alone.
    static std::vector<std::string_view> querySources();
};

} // namespace lanternmoth
