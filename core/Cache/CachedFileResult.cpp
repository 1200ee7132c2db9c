/*
 * Turns a file's analysis record into JSON and back. decodeCachedFileResult() has the document
 * parsed and passes its root to cachedFileResultFromJson(), which decodes the groups of members
 * the caller asked for, with callSiteFromJson() building the calls. The toJson() overloads write
 * the same member names the decoder requires, so the two sides must change together.
 */
#include "Cache/CachedFileResult.h"

#include "Support/HashCombine.h"
#include "Support/JsonReading.h"

#include <unordered_map>

namespace lanternmoth {

namespace {

/// The calls of one caller share its id, as they did when the record was made.
using CallerIds = std::unordered_map<std::string_view, SharedText>;

// Builds the caller's text at its first call and reuses it afterwards: three calls from one caller
// make one text. The map's keys are views, so it must not outlive the document being decoded.
CachedCallSite callSiteFromJson(JsonElement v, CallerIds& callers) {
    using namespace json_reading;
    const std::string_view callerId = requireString(v, "callerId");
    auto known = callers.find(callerId);
    if (known == callers.end())
        known = callers.emplace(callerId, SharedText(std::string(callerId))).first;
    return CachedCallSite{known->second, std::string(requireString(v, "calleeName"))};
}

CachedFileResult cachedFileResultFromJson(JsonElement v, RecordParts parts) {
    using namespace json_reading;
    CachedFileResult r;
    r.fileHash = requireString(v, "fileHash");
    // Each group is skipped only when the other one is asked for, so RecordParts::all passes all
    // three tests.
    if (parts != RecordParts::importsAndCalls) {
        const JsonArray symbols = asArray(require(v, "symbols"), "symbols");
        r.symbols.reserve(symbols.size());
        for (JsonElement s : symbols)
            r.symbols.push_back(symbolFromJson(s));
    }
    if (parts != RecordParts::symbolsAndDiagnostics) {
        for (const auto& [name, path] : asMap(require(v, "imports"), "imports"))
            r.imports.emplace(name, asString(path, "imports"));
        const JsonArray calls = asArray(require(v, "calls"), "calls");
        r.calls.reserve(calls.size());
        CallerIds callers;
        for (JsonElement c : calls)
            r.calls.push_back(callSiteFromJson(c, callers));
    }
    if (parts != RecordParts::importsAndCalls)
        for (JsonElement d : asArray(require(v, "diagnostics"), "diagnostics"))
            r.diagnostics.push_back(diagnosticFromJson(d));
    return r;
}

} // namespace

Json toJson(const CachedCallSite& c) { return Json{{"callerId", c.callerId.str()}, {"calleeName", c.calleeName}}; }

Json toJson(const CachedFileResult& r) {
    Json symbols = Json::array();
    for (const auto& s : r.symbols)
        symbols.push_back(toJson(s));
    Json calls = Json::array();
    for (const auto& c : r.calls)
        calls.push_back(toJson(c));
    Json diagnostics = Json::array();
    for (const auto& d : r.diagnostics)
        diagnostics.push_back(toJson(d));
    // Starts as an object because a default Json value is null; a file without imports is thus
    // written with an empty object.
    Json imports = Json::object();
    for (const auto& [name, path] : r.imports)
        imports[name] = path;
    return Json{{"fileHash", r.fileHash},
                {"symbols", std::move(symbols)},
                {"imports", std::move(imports)},
                {"calls", std::move(calls)},
                {"diagnostics", std::move(diagnostics)}};
}

CachedFileResult decodeCachedFileResult(std::string_view bytes, RecordParts parts) {
    return json_reading::decodeDocument(bytes, [parts](JsonElement v) { return cachedFileResultFromJson(v, parts); });
}

} // namespace lanternmoth

// Hashes the caller's text, not the object sharing it, so equal call sites from separately decoded
// records hash alike.
std::size_t std::hash<lanternmoth::CachedCallSite>::operator()(const lanternmoth::CachedCallSite& c) const noexcept {
    std::size_t seed = 0;
    lanternmoth::hashCombine(seed, c.callerId.str());
    lanternmoth::hashCombine(seed, c.calleeName);
    return seed;
}
