/*
 * Tests how recorded calls become links between symbols: a callee name is resolved to a symbol id
 * through a name index, the caller's imports and its own file, and the resolved call is entered in
 * the caller's refsOut and the callee's refsIn. The models are built by hand from ids of the form
 * file:name:kind, so no source is parsed. The sorting of diagnostics is checked as well.
 */
#include "Pipeline/CallLinker.h"

#include <gtest/gtest.h>

#include <map>

using namespace lanternmoth;

namespace {

// Each id serves as map key and as the symbol's own id. The kind field is function throughout,
// even for an id that ends in :class.
ProjectIR modelWith(std::initializer_list<const char*> ids) {
    ProjectIR model;
    for (const char* id : ids) model.symbols[id] = Symbol{id, SymbolKind::function, {}, {}, {}};
    return model;
}

} // namespace

TEST(CallLinker, ResolvesCalleesByTheRulesInOrder) {
    struct Case {
        const char* what;
        std::initializer_list<const char*> symbols;
        // Maps a called name to the path it is imported from, which may lack its ending: src/util
        // matches src/util.ts or src/util/index.tsx.
        ImportMap imports;
        const char* currentFile;
        const char* callee;
        std::optional<std::string> expected;
    } cases[] = {
        {"ambiguous without import", {"a.py:render:function", "b.py:render:function"}, {}, "c.py", "render", std::nullopt},
        {"own file wins", {"a.py:render:function", "c.py:render:function"}, {}, "c.py", "render", "c.py:render:function"},
        {"single candidate ignores imports", {"a.py:render:function"}, {{"render", "z.py"}}, "c.py", "render",
         "a.py:render:function"},
        {"a class is a candidate", {"m.py:Thing:class"}, {}, "c.py", "Thing", "m.py:Thing:class"},
        {"suffix .ts", {"src/util.ts:render:function", "lib/render.ts:render:function"}, {{"render", "src/util"}},
         "app.ts", "render", "src/util.ts:render:function"},
        {"suffix /index.tsx", {"src/util/index.tsx:render:function", "lib/x.ts:render:function"},
         {{"render", "src/util"}}, "app.ts", "render", "src/util/index.tsx:render:function"},
        {"exact path beats suffix", {"src/a.ts:render:function", "vendor/src/a.ts:render:function"},
         {{"render", "src/a.ts"}}, "app.ts", "render", "src/a.ts:render:function"},
        {"import matching nothing falls back to own file",
         {"x.ts:go:function", "y.ts:go:function", "app.ts:go:function"}, {{"go", "z.ts"}}, "app.ts", "go",
         "app.ts:go:function"},
        {"case matters", {"a.py:Render:function"}, {}, "c.py", "render", std::nullopt},
        {"unknown name", {"a.py:f:function"}, {}, "c.py", "g", std::nullopt},
        {"file part may hold colons", {"src/a:b.ts:f:function", "x.ts:f:function"}, {{"f", "src/a:b.ts"}}, "q.ts",
         "f", "src/a:b.ts:f:function"},
    };
    for (const auto& c : cases) {
        ProjectIR model = modelWith(c.symbols);
        SymbolNameIndex index = SymbolNameIndex(model);
        auto found = resolveCalleeId(c.callee, c.imports, c.currentFile, index);
        // A missing result becomes an empty optional, so resolved and unresolved cases share one
        // comparison.
        std::optional<std::string> got = found ? std::optional<std::string>(std::string(found->id)) : std::nullopt;
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST(CallLinker, IdsWithFewerThanThreePartsHaveNoFileOrName) {
    EXPECT_EQ(symbolFilePath("a:b"), std::nullopt);
    // The last two colons set off name and kind, so an earlier one belongs to the path.
    EXPECT_EQ(symbolFilePath("src/a:b.ts:f:function"), "src/a:b.ts");
    // Two colons make three parts, so the file part is there but empty, which differs from having
    // none.
    EXPECT_EQ(symbolFilePath("::x"), "");
    ProjectIR model = modelWith({"nocolon", "a:b", "f.py:g:function"});
    SymbolNameIndex index = SymbolNameIndex(model);
    // Of the three ids only f.py:g:function has three parts, so it alone is indexed.
    EXPECT_EQ(index.size(), 1u);
    EXPECT_EQ(index.find("g").size(), 1u);
    EXPECT_TRUE(index.find("b").empty());
}

TEST(CallLinker, LinksBothWaysOnceAndNeverToItself) {
    ProjectIR model = modelWith({"a.py:f:function", "a.py:g:function"});
    CachedFileResult record;
    // One real call, its repeat, a call of f to itself, and a caller that is not in the model.
    // Only the link from f to g may result.
    record.calls = {{"a.py:f:function", "g"}, {"a.py:f:function", "g"}, {"a.py:f:function", "f"},
                    {"a.py:gone:function", "g"}};
    linkRecord(record, "a.py", SymbolNameIndex(model), model);
    EXPECT_EQ(model.symbols["a.py:f:function"].refsOut, (std::set<std::string>{"a.py:g:function"}));
    EXPECT_EQ(model.symbols["a.py:g:function"].refsIn, (std::set<std::string>{"a.py:f:function"}));
    EXPECT_TRUE(model.symbols["a.py:f:function"].refsIn.empty());
    EXPECT_TRUE(model.symbols["a.py:g:function"].refsOut.empty());
}

// The edges are collected once, then addCallers runs for lanes 0, 1 and 2 of 3. Clearing refsIn
// before each run shows what that lane alone wrote. The 40 callees must be split among the lanes,
// with none written twice or left out.
TEST(CallLinker, CallerLanesShareTheCalleesBetweenThem) {
    ProjectIR model = modelWith({"a.py:main:function"});
    CachedFileResult record;
    for (int n = 0; n < 40; ++n) {
        const std::string id = "a.py:f" + std::to_string(n) + ":function";
        model.symbols[id] = Symbol{id, SymbolKind::function, {}, {}, {}};
        record.calls.push_back({"a.py:main:function", "f" + std::to_string(n)});
    }
    CallEdges edges;
    collectRecordEdges(record, "a.py", SymbolNameIndex(model), model, edges);
    // Lane by lane, from empty sets: every callee gets its caller from exactly one lane.
    std::map<std::string, int> lanesReaching;
    for (std::size_t lane = 0; lane < 3; ++lane) {
        for (auto& [id, symbol] : model.symbols) symbol.refsIn.clear();
        edges.addCallers(lane, 3);
        std::size_t reached = 0;
        for (const auto& [id, symbol] : model.symbols)
            if (symbol.refsIn == std::set<std::string>{"a.py:main:function"}) {
                ++lanesReaching[id];
                ++reached;
            }
        EXPECT_LT(reached, 40u) << "lane " << lane << " took every callee";
    }
    EXPECT_EQ(lanesReaching.size(), 40u);
    for (const auto& [id, lanes] : lanesReaching) EXPECT_EQ(lanes, 1) << id;
}

TEST(CallLinker, SortsDiagnosticsStablyByImporterThenImport) {
    using R = ResolutionDiagnostic::Reason;
    std::vector<ResolutionDiagnostic> diagnostics = {
        {"b.py", "x", R::fileNotFound, {}}, {"a.py", "z", R::fileNotFound, {}}, {"a.py", "y", R::fileNotFound, "1"},
        {"B.py", "q", R::fileNotFound, {}}, {"a.py", "y", R::externalModule, "2"}};
    // Uppercase sorts first, so B.py precedes a.py. The two entries for a.py and y count as equal
    // although their reasons differ, and they keep their input order: suggestion 1 before 2.
    sortDiagnostics(diagnostics);
    std::vector<std::pair<std::string, std::string>> order;
    for (const auto& d : diagnostics) order.emplace_back(d.importerPath, d.importPath);
    EXPECT_EQ(order, (std::vector<std::pair<std::string, std::string>>{
                         {"B.py", "q"}, {"a.py", "y"}, {"a.py", "y"}, {"a.py", "z"}, {"b.py", "x"}}));
    EXPECT_EQ(diagnostics[1].suggestion, "1");
    EXPECT_EQ(diagnostics[2].suggestion, "2");
}
