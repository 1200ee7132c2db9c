#pragma once
// Python import statements: what names they bind, and which project file each module is.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lanternmoth {

/// One name an import statement binds.
struct ImportEntry {
    /// The name bound in the importing file.
    std::string localName;
    /// The module as written, leading dots included (".utils", "pkg.sub", "..").
    std::string moduleSpec;
    /// The import as a diagnostic shows it.
    std::string displayImportPath;
    /// True for the "from" form, whose imported name may itself be a submodule.
    bool preferSubmodule = false;
    std::optional<std::string> submoduleName;

    bool operator==(const ImportEntry&) const = default;
};

struct PythonResolution {
    enum class Outcome { resolved, notFound, external };
    Outcome outcome = Outcome::notFound;
    /// Project-relative path of the module's file, when resolved.
    std::string path;

    bool operator==(const PythonResolution&) const = default;
};

/// Splits "import a.b as c, d" and "from m import (x as y, z)" into entries. Comments, line
/// continuations and the parentheses of the "from" form are not part of any name.
std::vector<ImportEntry> parsePythonImportStatement(std::string_view statement);

/// "name as alias" → (name, alias); anything else → (whole text, nothing).
std::pair<std::string, std::optional<std::string>> splitAs(std::string_view text);

/// "..pkg" → (2, "pkg").
std::pair<std::size_t, std::string> splitLeadingDots(std::string_view text);

/// Looks for the module among the project's files: relative imports from the importing file's
/// folder, absolute ones from the root when their top-level package lies in it. A dotted name's
/// components name entries of their folder: one holding "/" or a NUL names nothing.
PythonResolution resolvePythonModule(std::string_view moduleSpec, const std::filesystem::path& importingFile,
                                     const std::filesystem::path& rootURL, bool preferSubmodule,
                                     const std::optional<std::string>& submoduleName);

/// The text without white space (Unicode's white-space set) at either end.
std::string trimWhiteSpace(std::string_view text);

} // namespace lanternmoth
