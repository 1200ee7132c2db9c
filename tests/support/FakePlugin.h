#pragma once
// A language plugin for scanner tests: claims the extensions it is given and reports one
// function per file, named after the file's stem, plus a call site for every line of the form
// "call NAME" and an import for every line "import NAME PATH"; "sleep MS" holds that file's
// analysis for a while. It can hold each analysis for a while and records how many analyses
// ran at once.

#include "Languages/LanguagePlugin.h"

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

namespace lanternmoth::testing {

class FakePlugin final : public LanguagePlugin {
public:
    FakePlugin(std::string id, std::vector<std::string> extensions) : id_(std::move(id)), extensions_(std::move(extensions)) {}

    std::string id() const override { return id_; }
    std::vector<std::string> fileExtensions() const override { return extensions_; }
    const TSLanguage* language(std::string_view) const override;
    FileAnalysisResult analyzeFile(const AnalysisInput& input) const override;

    /// How long every analysis takes.
    std::chrono::milliseconds delay{0};
    mutable std::atomic<int> analyses{0};
    mutable std::atomic<int> running{0};
    mutable std::atomic<int> maxRunning{0};

private:
    std::string id_;
    std::vector<std::string> extensions_;
};

} // namespace lanternmoth::testing
