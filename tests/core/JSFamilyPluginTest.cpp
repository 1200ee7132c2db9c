/*
 * Runs snippets of JavaScript and TypeScript through conversion to UTF-16, a tree-sitter parse and
 * JSFamilyPlugin::analyzeFile, then checks the symbols, calls, imports and diagnostics that come
 * out. Nearly all tests go through analyze(), which takes the code as a string and never writes it
 * to disk. Import resolution does look at the disk, so the tests that expect resolved imports
 * supply a real root folder. Results are mostly compared as whole lists, so order and repeats
 * count.
 */
#include "Languages/JSFamilyPlugin.h"

#include "Parsing/TreeSitter.h"
#include "Parsing/Utf16Text.h"
#include "Resolution/TSConfigResolver.h"
#include "Support/Paths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <ostream>
#include <thread>

namespace lanternmoth {
// Readable failures instead of byte dumps.
static void PrintTo(const CachedCallSite& call, std::ostream* out) { *out << call.callerId << " -> " << call.calleeName; }
} // namespace lanternmoth

using namespace lanternmoth;
using namespace lanternmoth::testing;

namespace {

/// Parses `code` as the plugin would have the file parsed and analyses it.
FileAnalysisResult analyze(std::string_view code, const std::string& relPath = "src/a.ts",
                           const fs::path& root = "/project", const TSConfigResolver* tsconfig = nullptr) {
    const JSFamilyPlugin plugin;
    // The tree holds positions in this text, not the text itself, so the analysis must get the
    // very buffer that was parsed, and both must live until it returns.
    const std::u16string source = utf8ToUtf16(code);
    ts::Parser parser;
    // The extension in relPath picks the grammar, so a test chooses the file type by the path it
    // passes.
    parser.setLanguage(plugin.language(pathExtension(relPath)));
    ts::TreePtr tree = parser.parseUtf16(source);
    const fs::path file = root / relPath;
    return plugin.analyzeFile({file, relPath, root, source, tree.get(), tsconfig});
}

std::vector<std::string> idsOf(const FileAnalysisResult& result) {
    std::vector<std::string> ids;
    for (const Symbol& symbol : result.symbols) ids.push_back(symbol.id);
    return ids;
}

using Calls = std::vector<CachedCallSite>;

} // namespace

TEST(JSFamilyPlugin, ParsesEveryExtensionWithTheTsxGrammar) {
    const JSFamilyPlugin plugin;
    EXPECT_EQ(plugin.id(), "js-family");
    EXPECT_EQ(plugin.fileExtensions(), (std::vector<std::string>{"ts", "tsx", "js", "jsx"}));
    for (const char* ext : {"ts", "tsx", "js", "jsx"}) EXPECT_EQ(plugin.language(ext), tree_sitter_tsx()) << ext;

    // JSX in a .js file and type annotations in a .tsx file both read.
    const char* jsx = "function App() { return <div onClick={() => go()} />; }";
    EXPECT_EQ(analyze(jsx, "web/App.js").calls, (Calls{{"web/App.js:App:component", "go"}}));
    const char* typed = "function sum(a: number, b: number): number { return add(a, b); }";
    EXPECT_EQ(analyze(typed, "web/sum.tsx").calls, (Calls{{"web/sum.tsx:sum:function", "add"}}));
}

TEST(JSFamilyPlugin, ClassifiesDeclarationsThenArrowFunctions) {
    const FileAnalysisResult result = analyze(R"(
function Button() {}
function render() {}
class View { Render() {} save() {} }
const helpers = { format() {} };
export const Card = () => null;
var load = () => 1;
const a = () => 1, B = () => 2;
const x = function () {};
function* gen() {}
class Model {}
const C = memo(() => null);
)");
    // Absent are the classes View and Model, the function expression x, the generator gen, and C,
    // whose arrow is only an argument of memo(). Render stays a method despite its capital, which
    // matters only for functions and arrows.
    EXPECT_EQ(idsOf(result), (std::vector<std::string>{
                                 "src/a.ts:Button:component",
                                 "src/a.ts:render:function",
                                 "src/a.ts:Render:method",
                                 "src/a.ts:save:method",
                                 "src/a.ts:format:method",
                                 "src/a.ts:Card:component",
                                 "src/a.ts:load:function",
                                 "src/a.ts:a:function",
                                 "src/a.ts:B:component",
                             }));
    EXPECT_EQ(result.symbols[2].kind, SymbolKind::method);
    EXPECT_EQ(result.symbols[5].kind, SymbolKind::component);
    // Analysing one file yields calls by name; it does not link symbols to each other.
    for (const Symbol& symbol : result.symbols) EXPECT_TRUE(symbol.refsIn.empty() && symbol.refsOut.empty());
}

TEST(JSFamilyPlugin, RangesSpanTheDeclarationInUtf16Bytes) {
    const FileAnalysisResult result = analyze("function f() {}\n    export const Card = () =>\n  null;\n/*\U0001F600*/function g() {}");
    ASSERT_EQ(result.symbols.size(), 3u);
    EXPECT_EQ(result.symbols[0].range, (TextRange{1, 1, 1, 31}));
    // g follows "/*", a surrogate pair and "*/": six UTF-16 units, twelve bytes.
    EXPECT_EQ(result.symbols[1].range, (TextRange{4, 13, 4, 43}));
    // The declarator: from the name, not "export const", to the end of the value.
    EXPECT_EQ(result.symbols[2].range, (TextRange{2, 35, 3, 13}));
}

TEST(JSFamilyPlugin, ClassifiesByTheFirstScalarsCategory) {
    struct Case {
        const char* name;
        SymbolKind kind;
    };
    // Only the first character decides. Uppercase and titlecase letters make a component, also
    // outside ASCII; lowercase letters, signs such as _ and $, an empty name and undecodable bytes
    // all make a function.
    const Case cases[] = {
        {"Button", SymbolKind::component}, {"render", SymbolKind::function}, {"", SymbolKind::function},
        {"\xC3\x89lan", SymbolKind::component},  // É, Lu outside ASCII
        {"\xC7\x85x", SymbolKind::component},    // ǅ, Lt
        {"\xCF\x89mega", SymbolKind::function},  // ω, Ll
        {"_Private", SymbolKind::function},      {"$Store", SymbolKind::function},
        {"\xFF\xFE", SymbolKind::function},      // not UTF-8 at all
    };
    for (const Case& c : cases) EXPECT_EQ(classifyFunction(c.name), c.kind) << c.name;
}

TEST(JSFamilyPlugin, AttributesCallsToTheFirstEnclosingDeclaration) {
    struct Case {
        const char* name;
        const char* code;
        Calls expected;
    };
    // Going up from a call, whichever comes first decides: a function or method takes the call
    // itself, while an arrow passes it to the nearest declarator above, even across a function in
    // between. So go() in the Outer case belongs to Outer, not f. With no declarator above the
    // arrow, the enclosing function takes the call, as outer does. A caller need not be a listed
    // symbol: Widget gets a call, yet an arrow wrapped in memo() declares none.
    const Case cases[] = {
        {"method, member call ignored", "class A { run() { save(); this.save(); } }", {{"src/a.ts:run:method", "save"}}},
        {"top level dropped", "init();\nconst v = compute();", {}},
        {"callback in a declarator's initialiser", "const Widget = memo(() => { track(); });",
         {{"src/a.ts:Widget:component", "track"}}},
        {"arrow without a declarator", "function outer() { items.forEach(i => use(i)); }",
         {{"src/a.ts:outer:function", "use"}}},
        {"repeated calls", "function f() { g(); g(); }", {{"src/a.ts:f:function", "g"}, {"src/a.ts:f:function", "g"}}},
        {"nested calls each count", "function f() { a(b()); }", {{"src/a.ts:f:function", "a"}, {"src/a.ts:f:function", "b"}}},
        {"function inside an arrow", "const run = () => { function inner() { go(); } };",
         {{"src/a.ts:inner:function", "go"}}},
        {"arrow inside a method", "class C { m() { const h = () => go(); stop(); } }",
         {{"src/a.ts:h:function", "go"}, {"src/a.ts:m:method", "stop"}}},
        {"declarator above an intervening function",
         "const Outer = () => { function f() { [1].map(x => go(x)); } };", {{"src/a.ts:Outer:component", "go"}}},
        {"function expressions and class fields have no caller",
         "const x = function () { a(); };\nclass K { handler = () => b(); field = c(); }", {}},
        {"JSX attribute in a function", "function App() { return <Button onClick={() => save()} />; }",
         {{"src/a.ts:App:component", "save"}}},
        {"JSX attribute in an arrow component",
         "const List = () => <ul>{items.map(i => <Item key={i} onSelect={() => pick(i)} />)}</ul>;",
         {{"src/a.ts:List:component", "pick"}}},
        {"new and JSX are not calls", "function f() { new Thing(); return <Comp />; }", {}},
        // The grammar reads a tagged template as a call of its tag, and the call query matches it.
        {"tagged template", "function f() { return css`color: red`; }", {{"src/a.ts:f:function", "css"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(analyze(c.code).calls, c.expected) << c.name;
}

TEST(JSFamilyPlugin, FillsImportsFromResolvedStatements) {
    TempDir root;
    // The files only have to exist, so empty ones will do. Without styles.css its import would be
    // reported as not found, and the check for no diagnostics would fail.
    writeFile(root / "src/lib.ts", "");
    writeFile(root / "src/styles.css", "");
    const FileAnalysisResult result = analyze(R"(
import Foo, { bar as baz } from './lib';
import { qux } from "./lib";
import * as everything from './lib';
import './styles.css';
)",
                                              "src/app.ts", root.path());
    // Keys are the local names, so "bar as baz" is filed under baz. The namespace import and the
    // bare import add no entry.
    EXPECT_EQ(result.imports, (ImportMap{{"Foo", "src/lib.ts"}, {"baz", "src/lib.ts"}, {"qux", "src/lib.ts"}}));
    EXPECT_TRUE(result.diagnostics.empty());
}

TEST(JSFamilyPlugin, ReportsEveryUnresolvedMatchAndBindsNothing) {
    TempDir root;
    const FileAnalysisResult result = analyze("import React, { useState, useMemo as memo } from 'react';\nimport x from './gone';",
                                              "src/app.ts", root.path());
    EXPECT_TRUE(result.imports.empty());
    const ResolutionDiagnostic external{"src/app.ts", "react", ResolutionDiagnostic::Reason::externalModule,
                                        "Module 'react' is external (not scanned)"};
    const ResolutionDiagnostic missing{"src/app.ts", "./gone", ResolutionDiagnostic::Reason::fileNotFound,
                                       "File './gone' does not exist"};
    // One statement match and one per named specifier: equal diagnostics are kept apart.
    EXPECT_EQ(result.diagnostics, (std::vector<ResolutionDiagnostic>{external, external, external, missing}));
}

TEST(JSFamilyPlugin, ResolvesMappedImportsThroughAJsoncConfiguration) {
    const fs::path root = fs::path(LANTERNMOTH_FIXTURES) / "js/mapped";
    std::optional<TSConfigResolver> tsconfig = TSConfigResolver::loadIfPresent(root);
    // Stops the test here, since &*tsconfig below needs a value.
    ASSERT_TRUE(tsconfig);
    const FileAnalysisResult result =
        analyze(readFile(root / "src/app/main.tsx"), "src/app/main.tsx", root, &*tsconfig);
    EXPECT_EQ(result.imports, (ImportMap{{"Button", "src/ui/Button/index.tsx"},
                                         {"fetchUser", "src/lib/api.ts"},
                                         {"format", "src/app/format.js"}}));
    ASSERT_EQ(result.diagnostics.size(), 1u);
    EXPECT_EQ(result.diagnostics[0].importPath, "@/missing");
    // An alias that leads to no file gets this reason even though a configuration was loaded and
    // passed in.
    EXPECT_EQ(result.diagnostics[0].reason, ResolutionDiagnostic::Reason::noTsConfig);
}

TEST(JSFamilyPlugin, KeepsWhatTheParserRecognisedInABrokenFile) {
    const FileAnalysisResult result = analyze("function ok() { a(); }\nfunction broken( {\n  b(;\n}\nfunction later() { c(); }\n");
    const std::vector<std::string> ids = idsOf(result);
    // Searches for one id instead of comparing the whole list: what the parser's error recovery
    // makes of the later functions is left open.
    EXPECT_NE(std::find(ids.begin(), ids.end(), "src/a.ts:ok:function"), ids.end());
    ASSERT_FALSE(result.calls.empty());
    EXPECT_EQ(result.calls.front(), (CachedCallSite{"src/a.ts:ok:function", "a"}));
}

TEST(JSFamilyPlugin, HandlesEmptyAndHostileInput) {
    EXPECT_EQ(analyze(""), FileAnalysisResult{});
    std::string bytes;
    // 7919 is odd, so each run of 256 steps produces every byte value once, NUL and invalid UTF-8
    // included; 4096 bytes make 16 such runs.
    for (int i = 0; i < 4096; ++i) bytes.push_back(static_cast<char>((i * 7919) % 256));
    EXPECT_NO_THROW(analyze(bytes));
}

TEST(JSFamilyPlugin, AttributesCallsNestedTenThousandLevelsDeep) {
    constexpr int depth = 10000;
    std::string calls = "function deep() { return ";
    for (int i = 0; i < depth; ++i) calls += "f(";
    calls += "0";
    calls.append(depth, ')');
    calls += "; }";
    const FileAnalysisResult nestedCalls = analyze(calls);
    ASSERT_EQ(nestedCalls.calls.size(), std::size_t(depth));
    for (const CachedCallSite& call : nestedCalls.calls) {
        ASSERT_EQ(call, (CachedCallSite{"src/a.ts:deep:function", "f"}));
        // Compares addresses, not text: all ten thousand calls must share one stored string.
        ASSERT_EQ(&call.callerId.str(), &nestedCalls.calls[0].callerId.str()) << "each call holds a copy of the id";
    }

    // The only declarator stands above all the arrows, so finding the caller of go() means
    // climbing through every one of them.
    std::string arrows = "const top = ";
    for (int i = 0; i < depth; ++i) arrows += "() => ";
    arrows += "go();";
    const FileAnalysisResult nestedArrows = analyze(arrows);
    EXPECT_EQ(nestedArrows.calls, (Calls{{"src/a.ts:top:function", "go"}}));
}

TEST(JSFamilyPlugin, AnalysesFilesOnSeveralThreadsAtOnce) {
    const char* code = "import { h } from 'x';\nclass A { m() { const k = () => h(); } }\nfunction F() { k(); }";
    const FileAnalysisResult expected = analyze(code);
    // Sized before the threads start: each writes its own element, and the vector must not grow
    // while they hold references into it.
    std::vector<FileAnalysisResult> results(8);
    {
        // Leaving this block joins the threads, so the results are read only after the last write.
        std::vector<std::jthread> threads;
        for (FileAnalysisResult& result : results)
            threads.emplace_back([&result, code] {
                for (int i = 0; i < 20; ++i) result = analyze(code);
            });
    }
    for (const FileAnalysisResult& result : results) EXPECT_EQ(result, expected);
}
