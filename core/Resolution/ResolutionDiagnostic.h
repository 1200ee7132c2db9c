#pragma once
// One import statement that does not resolve to a project file.

#include "Support/JsonElement.h"
#include "Support/JsonFields.h"

#include <optional>
#include <string>
#include <string_view>

namespace lanternmoth {

struct ResolutionDiagnostic {
    enum class Reason { noTsConfig, externalModule, fileNotFound, ambiguousMatch };

    std::string importerPath;
    std::string importPath;
    Reason reason = Reason::fileNotFound;
    /// The message shown to the user; the sidebar falls back to the reason's word without it.
    std::optional<std::string> suggestion;

    bool operator==(const ResolutionDiagnostic&) const = default;
};

std::string_view toWord(ResolutionDiagnostic::Reason reason);
std::optional<ResolutionDiagnostic::Reason> reasonFromWord(std::string_view word);

/// JSON form: "importerPath", "importPath", "reason" and, when present, "suggestion".
Json toJson(const ResolutionDiagnostic& diagnostic);
/// Reads one diagnostic inside a parsed document (see JsonReading.h). Throws DecodeError on a
/// missing member, a wrong type or an unknown reason word.
ResolutionDiagnostic diagnosticFromJson(JsonElement value);

} // namespace lanternmoth

template <>
struct std::hash<lanternmoth::ResolutionDiagnostic> {
    std::size_t operator()(const lanternmoth::ResolutionDiagnostic& d) const noexcept;
};
