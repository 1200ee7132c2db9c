/*
 * Converts the project model to JSON and back, and supplies the symbol ids, kind words, times and
 * hashes that go with it. Encoding builds nested values from ranges up to the whole model;
 * decoding walks the same member names downwards and throws at the first mismatch, so a
 * half-filled model is not returned. Kind words matter beyond JSON: they are also the last part of
 * a symbol id and feed the symbol hash.
 */
#include "ImpactGraph.h"

#include "Support/HashCombine.h"
#include "Support/JsonReading.h"

namespace lanternmoth {

namespace {
// In the order of `SymbolKind`, since the enumerator is used as the index and the index is cast
// back: `classType` is 3 and gives "class". A new kind needs its word at the same position, and
// the loop bound in `symbolKindFromWord` raised.
constexpr std::string_view kKindWords[] = {"function", "method", "component", "class"};
// 2001-01-01 00:00:00 UTC in Unix seconds.
constexpr double kReferenceEpochUnixSeconds = 978307200.0;

// Order and duplicates in the array are not kept: ["b","a","b"] becomes {"a","b"}.
std::set<std::string> stringSet(JsonElement value, const char* name) {
    auto list = json_reading::asStringArray(value, name);
    return {list.begin(), list.end()};
}

// The set iterates in ascending order, so equal sets give identical arrays.
Json stringArray(const std::set<std::string>& values) {
    Json out = Json::array();
    for (const auto& v : values)
        out.push_back(v);
    return out;
}

TextRange textRangeFromJson(JsonElement v) {
    using namespace json_reading;
    return TextRange{requireInteger(v, "startLine"), requireInteger(v, "startCol"), requireInteger(v, "endLine"),
                     requireInteger(v, "endCol")};
}

ProjectIR projectIRFromJson(JsonElement v) {
    using namespace json_reading;
    ProjectIR model;
    model.projectId = requireString(v, "projectId");
    model.lastScan = requireNumber(v, "lastScan");
    const auto symbols = asMap(require(v, "symbols"), "symbols");
    model.symbols.reserve(symbols.size());
    // The member name is the key, whatever the "id" inside says.
    for (const auto& [name, symbol] : symbols)
        model.symbols.emplace(name, symbolFromJson(symbol));
    // The one member here that may be absent, which leaves the list empty; the project id, scan
    // time and symbols are required.
    if (auto diagnostics = optional(v, "diagnostics")) {
        for (JsonElement d : asArray(*diagnostics, "diagnostics"))
            model.diagnostics.push_back(diagnosticFromJson(d));
    }
    return model;
}
} // namespace

std::string_view toWord(SymbolKind kind) { return kKindWords[static_cast<int>(kind)]; }

std::optional<SymbolKind> symbolKindFromWord(std::string_view word) {
    for (int i = 0; i < 4; ++i)
        if (kKindWords[i] == word)
            return static_cast<SymbolKind>(i);
    return std::nullopt;
}

// Unix second 978307260 gives 60.0, and times before 2001 come out negative. Fractions of a second
// are kept.
ReferenceSeconds toReferenceSeconds(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    return duration<double>(time.time_since_epoch()).count() - kReferenceEpochUnixSeconds;
}

ReferenceSeconds nowReferenceSeconds() { return toReferenceSeconds(std::chrono::system_clock::now()); }

// For "src/a.ts", "load" and `function` the id is "src/a.ts:load:function". The 2 in the
// reservation is for the two colons. Nothing is escaped, so a colon in the path or name makes
// `splitSymbolId` return more than three parts.
std::string makeSymbolId(std::string_view fileRelPath, std::string_view name, SymbolKind kind) {
    std::string id;
    std::string_view word = toWord(kind);
    id.reserve(fileRelPath.size() + name.size() + word.size() + 2);
    id.append(fileRelPath).append(1, ':').append(name).append(1, ':').append(word);
    return id;
}

// "a::b" gives "a", "" and "b", and an empty id gives one empty part, so the result has at least
// one element. The parts are views into `id` and are valid only as long as its characters are.
std::vector<std::string_view> splitSymbolId(std::string_view id) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t colon = id.find(':', start);
        if (colon == std::string_view::npos) {
            parts.push_back(id.substr(start));
            return parts;
        }
        parts.push_back(id.substr(start, colon - start));
        start = colon + 1;
    }
}

Json toJson(const TextRange& r) {
    return Json{{"startLine", r.startLine}, {"startCol", r.startCol}, {"endLine", r.endLine}, {"endCol", r.endCol}};
}

Json toJson(const Symbol& s) {
    return Json{{"id", s.id},
                {"kind", std::string(toWord(s.kind))},
                {"range", toJson(s.range)},
                {"refsIn", stringArray(s.refsIn)},
                {"refsOut", stringArray(s.refsOut)}};
}

Json toJson(const ProjectIR& model) {
    Json symbols = Json::object();
    // Written under the map key, not `symbol.id`, because decoding takes the key from the member
    // name.
    for (const auto& [key, symbol] : model.symbols)
        symbols[key] = toJson(symbol);
    Json diagnostics = Json::array();
    for (const auto& d : model.diagnostics)
        diagnostics.push_back(toJson(d));
    return Json{{"projectId", model.projectId},
                {"lastScan", model.lastScan},
                {"symbols", std::move(symbols)},
                {"diagnostics", std::move(diagnostics)}};
}

Symbol symbolFromJson(JsonElement v) {
    using namespace json_reading;
    Symbol s;
    s.id = requireString(v, "id");
    const std::string_view word = requireString(v, "kind");
    auto kind = symbolKindFromWord(word);
    if (!kind)
        throw DecodeError("member \"kind\" has the unknown word \"" + std::string(word) + "\"");
    s.kind = *kind;
    s.range = textRangeFromJson(require(v, "range"));
    s.refsIn = stringSet(require(v, "refsIn"), "refsIn");
    s.refsOut = stringSet(require(v, "refsOut"), "refsOut");
    return s;
}

ProjectIR decodeProjectIR(std::string_view bytes) { return json_reading::decodeDocument(bytes, projectIRFromJson); }

} // namespace lanternmoth

std::size_t std::hash<lanternmoth::TextRange>::operator()(const lanternmoth::TextRange& r) const noexcept {
    std::size_t seed = 0;
    lanternmoth::hashCombine(seed, r.startLine);
    lanternmoth::hashCombine(seed, r.startCol);
    lanternmoth::hashCombine(seed, r.endLine);
    lanternmoth::hashCombine(seed, r.endCol);
    return seed;
}

// Must agree with `==`: each member that equality compares goes in, and equal symbols hash alike.
std::size_t std::hash<lanternmoth::Symbol>::operator()(const lanternmoth::Symbol& s) const noexcept {
    using lanternmoth::hashCombine;
    std::size_t seed = 0;
    hashCombine(seed, s.id);
    hashCombine(seed, std::string(lanternmoth::toWord(s.kind)));
    hashCombine(seed, s.range);
    // Sets contribute independently of their iteration order.
    std::size_t in = 0, out = 0;
    for (const auto& id : s.refsIn)
        in += std::hash<std::string>{}(id);
    for (const auto& id : s.refsOut)
        out += std::hash<std::string>{}(id);
    // The two sums go in separately; added together, moving an id from `refsIn` to `refsOut` would
    // leave the hash unchanged.
    hashCombine(seed, in);
    hashCombine(seed, out);
    return seed;
}
