/*
 * Pins the JSON form of a ProjectIR and the id, kind and hash helpers beneath it. The round-trip
 * tests write a model with toJson, dump it to text, read that back with decodeProjectIR and
 * compare the two with expectSameModel. The other decoding tests feed JSON text straight to
 * decodeProjectIR, which must give a complete model or throw DecodeError. The tests share no
 * state.
 */
#include "ImpactGraph.h"

#include <gtest/gtest.h>

#include <functional>

namespace lanternmoth {
namespace {

// The time is compared exactly, with no tolerance: its double has to survive the trip through
// decimal text unchanged.
void expectSameModel(const ProjectIR& a, const ProjectIR& b) {
    EXPECT_EQ(a.projectId, b.projectId);
    EXPECT_EQ(a.lastScan, b.lastScan);
    EXPECT_EQ(a.symbols, b.symbols);
    EXPECT_EQ(a.diagnostics, b.diagnostics);
}

ProjectIR oddModel() {
    ProjectIR model;
    model.projectId = "project-42";
    model.lastScan = 761234567.123456789;
    // Ids with the characters JSON and the id scheme treat specially.
    const std::string quoted = makeSymbolId("src/a:b.ts", "say\"hi\"", SymbolKind::method);
    const std::string slashed = makeSymbolId("win\\path.py", "f", SymbolKind::classType);
    model.symbols[quoted] = Symbol{quoted, SymbolKind::method, {1, 1, 3, 9}, {slashed}, {}};
    // The two symbols refer to each other, but "gone.ts:x:function" names no symbol in the model:
    // the round trip must keep such a dangling reference.
    model.symbols[slashed] = Symbol{slashed, SymbolKind::classType, {4, 9, 10, 2}, {}, {quoted, "gone.ts:x:function"}};
    model.diagnostics = {
        {"src/a:b.ts", "./missing", ResolutionDiagnostic::Reason::fileNotFound, "Could not find ./missing"},
        {"win\\path.py", "requests", ResolutionDiagnostic::Reason::externalModule, std::nullopt},
    };
    return model;
}

TEST(ImpactGraphJson, RoundTripKeepsEveryField) {
    ProjectIR model = oddModel();
    expectSameModel(decodeProjectIR(toJson(model).dump()), model);
    expectSameModel(decodeProjectIR(toJson(model).dump(2)), model);
}

TEST(ImpactGraphJson, EmptyModelWritesEmptyContainers) {
    ProjectIR model;
    model.projectId = "p";
    Json json = toJson(model);
    // at() throws on a missing member, so both containers must be written even when empty, and not
    // as null.
    EXPECT_EQ(json.at("symbols"), Json::object());
    EXPECT_EQ(json.at("diagnostics"), Json::array());
    expectSameModel(decodeProjectIR(json.dump()), model);
}

TEST(ImpactGraphJson, DiagnosticsAbsentOrNullReadEmpty) {
    for (const char* doc : {R"({"projectId":"p","lastScan":1,"symbols":{}})",
                            R"({"projectId":"p","lastScan":1,"symbols":{},"diagnostics":null})"}) {
        EXPECT_TRUE(decodeProjectIR(doc).diagnostics.empty()) << doc;
    }
}

TEST(ImpactGraphJson, MemberNameIsTheKeyAndDuplicateRefsCollapse) {
    // The key says x.py and the id says y.py: the symbol is filed under the key and its id is kept
    // as read. The unknown member "extra" is ignored.
    ProjectIR model = decodeProjectIR(R"({"projectId":"p","lastScan":0,"extra":true,"symbols":{
        "x.py:f:function":{"id":"y.py:g:function","kind":"function",
                           "range":{"startLine":1,"startCol":1,"endLine":1,"endCol":2},
                           "refsIn":["a","a","b"],"refsOut":[]}}})");
    ASSERT_EQ(model.symbols.size(), 1u);
    const Symbol& symbol = model.symbols.at("x.py:f:function");
    EXPECT_EQ(symbol.id, "y.py:g:function");
    EXPECT_EQ(symbol.refsIn, (std::set<std::string>{"a", "b"}));
}

// Each case breaks one thing in an otherwise valid document; none may yield a partial model.
TEST(ImpactGraphJson, StrictDecodingRejectsTheWholeDocument) {
    const Json valid = Json::parse(R"({"projectId":"p","lastScan":12.5,"symbols":{
        "a.ts:f:function":{"id":"a.ts:f:function","kind":"function",
                           "range":{"startLine":1,"startCol":1,"endLine":2,"endCol":3},
                           "refsIn":[],"refsOut":["b"]}},
        "diagnostics":[{"importerPath":"a.ts","importPath":"x","reason":"fileNotFound"}]})");
    // If this base document failed to decode, each case below would throw for the wrong reason and
    // still pass.
    ASSERT_NO_THROW(decodeProjectIR(valid.dump()));
    const std::string sym = "/symbols/a.ts:f:function";
    struct Case {
        const char* name;
        std::string pointer;
        std::optional<Json> value; // nothing = remove the member
    };
    // nullptr puts a JSON null in place of the value, while std::nullopt removes the member.
    // 18446744073709551615 is 2^64 - 1: it parses as an unsigned number but exceeds the signed
    // 64-bit maximum.
    const std::vector<Case> cases = {
        {"symbols missing", "/symbols", std::nullopt},
        {"projectId missing", "/projectId", std::nullopt},
        {"lastScan null", "/lastScan", nullptr},
        {"lastScan as string", "/lastScan", "12.5"},
        {"symbols as array", "/symbols", Json::array()},
        {"symbol not an object", sym, 3},
        {"id missing", sym + "/id", std::nullopt},
        {"kind capitalised", sym + "/kind", "Class"},
        {"kind unknown", sym + "/kind", "arrow"},
        {"kind null", sym + "/kind", nullptr},
        {"range missing", sym + "/range", std::nullopt},
        {"startCol fraction", sym + "/range/startCol", 1.5},
        {"startLine as string", sym + "/range/startLine", "1"},
        {"endLine boolean", sym + "/range/endLine", true},
        {"endCol null", sym + "/range/endCol", nullptr},
        {"endCol beyond 64 bits", sym + "/range/endCol", 18446744073709551615ULL},
        {"refsIn null", sym + "/refsIn", nullptr},
        {"refsOut missing", sym + "/refsOut", std::nullopt},
        {"refsOut element a number", sym + "/refsOut/0", 7},
        {"diagnostics not an array", "/diagnostics", "none"},
        {"diagnostic reason unknown", "/diagnostics/0/reason", "timeout"},
        {"diagnostic importPath null", "/diagnostics/0/importPath", nullptr},
        {"diagnostic suggestion a number", "/diagnostics/0/suggestion", 1},
    };
    for (const auto& c : cases) {
        Json doc = valid;
        Json::json_pointer pointer(c.pointer);
        // Assignment also adds a member that is absent, as the suggestion is here. Removal goes by
        // key, so it suits object members, not array elements.
        if (c.value) doc[pointer] = *c.value;
        else doc[pointer.parent_pointer()].erase(pointer.back());
        EXPECT_THROW(decodeProjectIR(doc.dump()), DecodeError) << c.name;
    }
}

TEST(ImpactGraphJson, MalformedBytesFailAsDecodeError) {
    EXPECT_THROW(decodeProjectIR("{\"projectId\":"), DecodeError);
    // The byte 0xff never occurs in UTF-8, so this document fails although its JSON structure is
    // complete.
    EXPECT_THROW(decodeProjectIR("{\"projectId\":\"\xff\",\"lastScan\":0,\"symbols\":{}}"), DecodeError);
}

TEST(SymbolId, SplitKeepsEveryPart) {
    const std::string id = makeSymbolId("src/a:b.ts", "f", SymbolKind::function);
    EXPECT_EQ(id, "src/a:b.ts:f:function");
    // The split cuts at each colon, even one inside the path: three parts went in and four come
    // out. The name and kind are therefore found by counting from the end.
    EXPECT_EQ(splitSymbolId(id), (std::vector<std::string_view>{"src/a", "b.ts", "f", "function"}));
    EXPECT_EQ(splitSymbolId("::"), (std::vector<std::string_view>{"", "", ""}));
}

TEST(SymbolKindWords, ConvertExactly) {
    for (auto kind : {SymbolKind::function, SymbolKind::method, SymbolKind::component, SymbolKind::classType})
        EXPECT_EQ(symbolKindFromWord(toWord(kind)), kind);
    EXPECT_EQ(toWord(SymbolKind::classType), "class");
    for (const char* word : {"Class", "classType", "arrow", ""}) EXPECT_FALSE(symbolKindFromWord(word)) << word;
}

TEST(SymbolHash, IgnoresNothingThatEqualityCompares) {
    Symbol a{"a.ts:f:function", SymbolKind::function, {1, 1, 2, 2}, {"x"}, {"y"}};
    Symbol moved = a;
    moved.range.endCol = 3;
    Symbol swapped = a;
    // The same strings remain, with the two sets exchanged: a hash that mixed them without regard
    // to their place would not change.
    std::swap(swapped.refsIn, swapped.refsOut);
    std::hash<Symbol> hash;
    EXPECT_EQ(hash(a), hash(Symbol(a)));
    EXPECT_NE(a, moved);
    EXPECT_NE(hash(a), hash(moved));
    EXPECT_NE(hash(a), hash(swapped));
}

} // namespace
} // namespace lanternmoth
