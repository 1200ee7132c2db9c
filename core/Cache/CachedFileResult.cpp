#include "Cache/CachedFileResult.h"

#include "HashCombine.h"

namespace lanternmoth {

Json toJson(const CachedCallSite& c) { return Json{{"callerId", c.callerId}, {"calleeName", c.calleeName}}; }

Json toJson(const CachedFileResult& r) {
    Json symbols = Json::array();
    for (const auto& s : r.symbols) symbols.push_back(toJson(s));
    Json calls = Json::array();
    for (const auto& c : r.calls) calls.push_back(toJson(c));
    Json diagnostics = Json::array();
    for (const auto& d : r.diagnostics) diagnostics.push_back(toJson(d));
    Json imports = Json::object();
    for (const auto& [name, path] : r.imports) imports[name] = path;
    return Json{{"fileHash", r.fileHash},
                {"symbols", std::move(symbols)},
                {"imports", std::move(imports)},
                {"calls", std::move(calls)},
                {"diagnostics", std::move(diagnostics)}};
}

CachedCallSite callSiteFromJson(const Json& v) {
    using namespace json_fields;
    return CachedCallSite{requireString(v, "callerId"), requireString(v, "calleeName")};
}

CachedFileResult cachedFileResultFromJson(const Json& v) {
    using namespace json_fields;
    CachedFileResult r;
    r.fileHash = requireString(v, "fileHash");
    for (const Json& s : asArray(require(v, "symbols"), "symbols")) r.symbols.push_back(symbolFromJson(s));
    const Json& imports = asObject(require(v, "imports"), "imports");
    for (auto it = imports.begin(); it != imports.end(); ++it) r.imports.emplace(it.key(), asString(it.value(), "imports"));
    for (const Json& c : asArray(require(v, "calls"), "calls")) r.calls.push_back(callSiteFromJson(c));
    for (const Json& d : asArray(require(v, "diagnostics"), "diagnostics"))
        r.diagnostics.push_back(diagnosticFromJson(d));
    return r;
}

} // namespace lanternmoth

std::size_t std::hash<lanternmoth::CachedCallSite>::operator()(const lanternmoth::CachedCallSite& c) const noexcept {
    std::size_t seed = 0;
    lanternmoth::hashCombine(seed, c.callerId);
    lanternmoth::hashCombine(seed, c.calleeName);
    return seed;
}
