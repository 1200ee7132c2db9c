/*
 * Turns a failed-import record into JSON, back again, and into a hash. The reason travels as a
 * word from one table: writing indexes the table by the enum value, and reading searches it and
 * rejects a word that is not there. A suggestion is written only when set, so an absent one reads
 * back as absent.
 */
#include "Resolution/ResolutionDiagnostic.h"

#include "Support/HashCombine.h"
#include "Support/JsonReading.h"

namespace lanternmoth {

namespace {
// Indexed by the enumerator's value, so the order must match Reason, and the search in
// reasonFromWord must cover the same four entries.
constexpr std::string_view kReasonWords[] = {"noTsConfig", "externalModule", "fileNotFound", "ambiguousMatch"};
}

std::string_view toWord(ResolutionDiagnostic::Reason reason) { return kReasonWords[static_cast<int>(reason)]; }

std::optional<ResolutionDiagnostic::Reason> reasonFromWord(std::string_view word) {
    for (int i = 0; i < 4; ++i)
        if (kReasonWords[i] == word)
            return static_cast<ResolutionDiagnostic::Reason>(i);
    return std::nullopt;
}

Json toJson(const ResolutionDiagnostic& d) {
    Json out = Json::object();
    out["importerPath"] = d.importerPath;
    out["importPath"] = d.importPath;
    out["reason"] = std::string(toWord(d.reason));
    if (d.suggestion)
        out["suggestion"] = *d.suggestion;
    return out;
}

ResolutionDiagnostic diagnosticFromJson(JsonElement value) {
    using namespace json_reading;
    ResolutionDiagnostic d;
    d.importerPath = requireString(value, "importerPath");
    d.importPath = requireString(value, "importPath");
    const std::string_view word = requireString(value, "reason");
    auto reason = reasonFromWord(word);
    if (!reason)
        throw DecodeError("member \"reason\" has the unknown word \"" + std::string(word) + "\"");
    d.reason = *reason;
    if (auto s = optional(value, "suggestion"))
        d.suggestion = asString(*s, "suggestion");
    return d;
}

} // namespace lanternmoth

std::size_t std::hash<lanternmoth::ResolutionDiagnostic>::operator()(
    const lanternmoth::ResolutionDiagnostic& d) const noexcept {
    using lanternmoth::hashCombine;
    std::size_t seed = 0;
    hashCombine(seed, d.importerPath);
    hashCombine(seed, d.importPath);
    hashCombine(seed, std::string(lanternmoth::toWord(d.reason)));
    // Presence is hashed on its own, so that a missing suggestion and an empty one, which compare
    // unequal, feed different input.
    hashCombine(seed, d.suggestion.has_value());
    if (d.suggestion)
        hashCombine(seed, *d.suggestion);
    return seed;
}
