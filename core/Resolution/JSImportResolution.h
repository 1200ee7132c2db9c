#pragma once
// Where a JavaScript-family import statement points: a project file, or the reason it is not one.

#include "Resolution/ResolutionDiagnostic.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lanternmoth {

struct TSConfigResolver;

/// Exactly one of the two is present.
struct JSImportResolution {
    /// Project-relative path of the file (or folder) imported.
    std::optional<std::string> resolved;
    std::optional<ResolutionDiagnostic> diagnostic;

    bool operator==(const JSImportResolution&) const = default;
};

/// Resolves an import source as captured, quotes included. Relative specifiers are probed next to
/// the importing file; bare ones go through the project's path mapping, when it has one. Never
/// fails: what does not resolve comes back as a diagnostic for `importerRel`.
JSImportResolution resolveJSImportSource(std::string_view sourceText, const std::filesystem::path& importingFile,
                                         const std::filesystem::path& rootURL, const TSConfigResolver* tsconfig,
                                         const std::string& importerRel);

} // namespace lanternmoth
