/*
 * Turns the quoted source of an import into a project-relative path or a diagnostic. The quotes
 * are stripped first; a leading dot then selects probing beside the importing file, and other
 * specifiers go to the tsconfig resolver if there is one. What is left unresolved is sorted by its
 * spelling into a missing path mapping or an external module.
 */
#include "Resolution/JSImportResolution.h"

#include "Resolution/TSConfigResolver.h"
#include "Support/Paths.h"

#include <algorithm>

namespace lanternmoth {

namespace {

std::string_view trimQuotes(std::string_view text) {
    constexpr std::string_view quotes = "\"'`";
    std::size_t first = text.find_first_not_of(quotes);
    // Text made only of quotes, or empty, gives an empty specifier; past this check the search
    // from the end must succeed.
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(quotes) - first + 1);
}

/// The folder that holds `file`, as far as standardizing what is joined to it goes: the text
/// before the last "/", or the root for a file right in it.
std::string_view folderOf(std::string_view file) {
    const std::size_t slash = file.rfind('/');
    // At least one character is kept: "/a.ts" gives "/", while "/src/a.ts" gives "/src".
    return slash == std::string_view::npos ? std::string_view() : file.substr(0, std::max<std::size_t>(slash, 1));
}

JSImportResolution unresolved(const std::string& importerRel, std::string_view spec,
                              ResolutionDiagnostic::Reason reason, std::string message) {
    return {std::nullopt, ResolutionDiagnostic{importerRel, std::string(spec), reason, std::move(message)}};
}

} // namespace

JSImportResolution resolveJSImportSource(std::string_view sourceText, const std::filesystem::path& importingFile,
                                         const std::filesystem::path& rootURL, const TSConfigResolver* tsconfig,
                                         const std::string& importerRel) {
    using Reason = ResolutionDiagnostic::Reason;
    const std::string_view spec = trimQuotes(sourceText);
    const std::string specText(spec);

    if (spec.starts_with('.')) {
        // From "/p/src/a.ts", "../lib/b" is joined to "/p/src/../lib/b" before it is standardized
        // and probed.
        auto found = firstExistingFile(standardizePath(joinPath(folderOf(importingFile.native()), spec)));
        if (found)
            return {relativePath(*found, rootURL), std::nullopt};
        // A relative specifier ends here and is never tried against the path mapping.
        return unresolved(importerRel, spec, Reason::fileNotFound, "File '" + specText + "' does not exist");
    }
    if (tsconfig)
        if (auto found = tsconfig->resolveNonRelative(spec))
            return {relativePath(*found, rootURL), std::nullopt};
    // "@/x" is a customary path alias, so it is reported as unmapped even when a tsconfig was
    // consulted; "@scope/x" falls through to external.
    if (spec.starts_with("@/"))
        return unresolved(importerRel, spec, Reason::noTsConfig,
                          "Could not resolve '" + specText + "' \u2192 No paths mapping found in tsconfig.json");
    return unresolved(importerRel, spec, Reason::externalModule, "Module '" + specText + "' is external (not scanned)");
}

} // namespace lanternmoth
