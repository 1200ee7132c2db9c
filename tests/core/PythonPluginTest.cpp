/*
 * Runs the Python plugin over source text and checks the symbols, calls, imports and diagnostics
 * that come back. The analyze helper converts the text to UTF-16, parses it with the plugin's
 * grammar and hands source, tree and paths to analyzeFile. Its default root is a folder that
 * should not exist, which suits tests of symbols and calls; import tests pass kFixture or a
 * TempDir instead. Two tests go beyond single results, one running many analyses in parallel and
 * one using deep nesting on a small stack.
 */
#include "Languages/PythonPlugin.h"

#include "Parsing/TreeSitter.h"
#include "Parsing/Utf16Text.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <ostream>
#include <thread>

namespace lanternmoth {
// Readable failures instead of byte dumps.
static void PrintTo(const CachedCallSite& call, std::ostream* out) { *out << call.callerId << " -> " << call.calleeName; }
static void PrintTo(const TextRange& r, std::ostream* out) {
    *out << r.startLine << ":" << r.startCol << "-" << r.endLine << ":" << r.endCol;
}
static void PrintTo(const ResolutionDiagnostic& d, std::ostream* out) {
    *out << d.importerPath << " '" << d.importPath << "' " << toWord(d.reason) << " " << d.suggestion.value_or("");
}
} // namespace lanternmoth

using namespace lanternmoth;
using namespace lanternmoth::testing;

namespace {

using Calls = std::vector<CachedCallSite>;
using Diagnostics = std::vector<ResolutionDiagnostic>;
using Reason = ResolutionDiagnostic::Reason;

const fs::path kFixture = fs::path(LANTERNMOTH_FIXTURES) / "python";

/// Parses `code` as the per-file step would and analyses it as the file `relPath` under `root`.
FileAnalysisResult analyze(std::string_view code, const std::string& relPath = "pkg/m.py",
                           const fs::path& root = "/nonexistent-project") {
    const PythonPlugin plugin;
    // The tree is built over UTF-16, which is why the ranges expected below count two bytes per
    // code unit.
    const std::u16string source = utf8ToUtf16(code);
    ts::Parser parser;
    parser.setLanguage(plugin.language("py"));
    ts::TreePtr tree = parser.parseUtf16(source);
    const fs::path file = root / relPath;
    // The source and the tree die when this function returns, so the result has to hold its own
    // strings and ranges.
    return plugin.analyzeFile({file, relPath, root, source, tree.get(), nullptr});
}

// Keeps the order of the symbols and any repeated ids, so tests can check both.
std::vector<std::string> idsOf(const FileAnalysisResult& result) {
    std::vector<std::string> ids;
    for (const Symbol& symbol : result.symbols) ids.push_back(symbol.id);
    return ids;
}

/// Runs `work` on a thread with a small stack, so that a walk recursing once per level of
/// nesting overflows it instead of passing unnoticed on the main thread's large stack.
template <typename Work>
void runOnSmallStack(Work work) {
    pthread_attr_t attributes;
    // A failed ASSERT leaves this function but not the calling test, which then goes on with
    // results that were never filled.
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    // The standard thread classes cannot set a stack size, hence the pthread calls.
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
    pthread_t thread;
    // A lambda without captures converts to the plain function pointer that pthread_create takes;
    // the work itself travels through the void pointer.
    auto run = [](void* argument) -> void* {
        (*static_cast<Work*>(argument))();
        return nullptr;
    };
    const int created = pthread_create(&thread, &attributes, run, &work);
    // The attributes are not needed once the thread has been created, and releasing them before
    // the check also covers a failed creation.
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(created, 0);
    // Joining before the return keeps `work`, and what it refers to, alive for as long as the
    // thread runs.
    pthread_join(thread, nullptr);
}

} // namespace

TEST(PythonPlugin, ParsesPyFilesWithThePythonGrammar) {
    const PythonPlugin plugin;
    EXPECT_EQ(plugin.id(), "python");
    EXPECT_EQ(plugin.fileExtensions(), (std::vector<std::string>{"py"}));
    EXPECT_EQ(plugin.language("py"), tree_sitter_python());
}

// A function is a method when any class encloses it, however far out: inner sits inside run but
// still under A, while helper sits under a top-level function. Ids hold the bare name without its
// parents, so the two run definitions differ by kind alone. The lambda assigned to square gives no
// symbol. Symbols come in source order, each parent before its children.
TEST(PythonPlugin, ClassifiesDefinitionsByAnEnclosingClass) {
    const FileAnalysisResult result = analyze(R"(class A:
    def run(self):
        def inner():
            pass
    async def fetch(self): pass
def run():
    def helper():
        pass
async def load(): pass
square = lambda x: x * x
class B:
    class C:
        def deep(self): pass
)");
    EXPECT_EQ(idsOf(result), (std::vector<std::string>{
                                 "pkg/m.py:A:class",
                                 "pkg/m.py:run:method",
                                 "pkg/m.py:inner:method",
                                 "pkg/m.py:fetch:method",
                                 "pkg/m.py:run:function",
                                 "pkg/m.py:helper:function",
                                 "pkg/m.py:load:function",
                                 "pkg/m.py:B:class",
                                 "pkg/m.py:C:class",
                                 "pkg/m.py:deep:method",
                             }));
    // Analysing one file does not fill in references between symbols.
    for (const Symbol& symbol : result.symbols) EXPECT_TRUE(symbol.refsIn.empty() && symbol.refsOut.empty());
}

// Lines and columns start at 1, and the end column lies just past the last character. "
// return 1" has 16 code units, or 32 bytes, so it ends at column 33.
TEST(PythonPlugin, TakesRangesFromTheDefinitionInUtf16Bytes) {
    const FileAnalysisResult result = analyze(R"(class A:
    @property
    def v(self):
        return 1
@decorate
def f(): return "😀"
async def g(): pass
)");
    ASSERT_EQ(result.symbols.size(), 4u);
    EXPECT_EQ(result.symbols[0].range, (TextRange{1, 1, 4, 33}));
    // A decorated definition starts at "def"; four spaces of indent are eight bytes.
    EXPECT_EQ(result.symbols[1].range, (TextRange{3, 9, 4, 33}));
    // The emoji is two UTF-16 code units, four bytes.
    EXPECT_EQ(result.symbols[2].range, (TextRange{6, 1, 6, 41}));
    // The range of an async function includes the "async" keyword: 19 characters give 38 bytes,
    // and the end is column 39.
    EXPECT_EQ(result.symbols[3].range, (TextRange{7, 1, 7, 39}));
}

TEST(PythonPlugin, ReadsNamesAfterCharactersOutsideTheBasicPlane) {
    const FileAnalysisResult result = analyze("def 𝔘𝔫():\n    s = \"😀😀\"; save()\n");
    ASSERT_EQ(result.symbols.size(), 1u);
    EXPECT_EQ(result.symbols[0].id, "pkg/m.py:𝔘𝔫:function");
    EXPECT_EQ(result.symbols[0].range, (TextRange{1, 1, 2, 45}));
    EXPECT_EQ(result.calls, (Calls{{"pkg/m.py:𝔘𝔫:function", "save"}}));
}

// Calls at module level, such as setup() and print(top()), have no enclosing definition and are
// dropped. Decorator calls belong to the scope around the function, here class A, but default
// arguments belong to the function itself. An attribute call gives its last name, while items[0]()
// and (g)() give none, and f()() counts f once. A lambda is no definition, so h goes to m. An
// outer call comes before the calls in its arguments.
TEST(PythonPlugin, AttributesCallsToTheEnclosingDefinition) {
    const FileAnalysisResult result = analyze(R"(setup()
class A:
    registry = make()
    @register(kind())
    def m(self):
        self.save()
        a.b.save()
        items[0]()
        (g)()
        f()()
        callback = lambda: h()
def top(limit=default()):
    pass
print(top())
)");
    EXPECT_EQ(result.calls, (Calls{
                                {"pkg/m.py:A:class", "make"},
                                {"pkg/m.py:A:class", "register"},
                                {"pkg/m.py:A:class", "kind"},
                                {"pkg/m.py:m:method", "save"},
                                {"pkg/m.py:m:method", "save"},
                                {"pkg/m.py:m:method", "f"},
                                {"pkg/m.py:m:method", "h"},
                                {"pkg/m.py:top:function", "default"},
                            }));
}

// Nothing is merged at this stage: both symbols share one id, and their ranges tell them apart.
TEST(PythonPlugin, KeepsEveryDefinitionEvenWithARepeatedId) {
    const FileAnalysisResult result = analyze("def f(): pass\ndef f(): return 1\n");
    EXPECT_EQ(idsOf(result), (std::vector<std::string>{"pkg/m.py:f:function", "pkg/m.py:f:function"}));
    ASSERT_EQ(result.symbols.size(), 2u);
    EXPECT_EQ(result.symbols[1].range.startLine, 2);
}

TEST(PythonPlugin, FindsNothingInAnEmptyFile) {
    EXPECT_EQ(analyze(""), FileAnalysisResult{});
}

// Each import ends either in the map, under its local name, or in the diagnostics. The reason
// follows the resolver's outcome: the folder pkg exists, so its missing name is fileNotFound,
// while os.path has no match under the root and is external.
TEST(PythonPlugin, ResolvesImportsAndReportsTheRest) {
    const std::string relPath = "app/main.py";
    const FileAnalysisResult result = analyze(readFile(kFixture / relPath), relPath, kFixture);
    // "import lib.tools" binds lib, to the file of lib.tools.
    EXPECT_EQ(result.imports, (ImportMap{{"models", "app/models.py"},
                                         {"engine", "app/core/engine.py"},
                                         {"lib", "lib/tools.py"},
                                         {"m", "m/__init__.py"}}));
    // A from-import is reported by module and name, a plain import by its module alone.
    EXPECT_EQ(result.diagnostics,
              (Diagnostics{{relPath, "pkg import thing", Reason::fileNotFound,
                            "Could not resolve 'pkg import thing' \u2192 file not found"},
                           {relPath, "os.path", Reason::externalModule, "Module 'os.path' is external (not scanned)"}}));
    EXPECT_EQ(result.calls, (Calls{{"app/main.py:run:function", "start"}, {"app/main.py:run:function", "load"}}));
}

// Every analyze call makes its own plugin and parser, so the threads can meet only in state that
// outlives a plugin object. Comparing with a result computed beforehand on one thread also catches
// wrong answers, not just crashes.
TEST(PythonPlugin, SharesItsCompiledQueriesBetweenThreads) {
    const std::string relPath = "app/main.py";
    const std::string code = readFile(kFixture / relPath);
    const FileAnalysisResult expected = analyze(code, relPath, kFixture);
    // Sized up front, so the references held by the threads stay valid; each thread writes to its
    // own element.
    std::vector<FileAnalysisResult> results(8);
    {
        // The jthreads join when this vector goes out of scope, which has to happen before the
        // results are read.
        std::vector<std::jthread> threads;
        for (FileAnalysisResult& result : results)
            threads.emplace_back([&result, &code, &relPath] {
                for (int i = 0; i < 20; ++i) result = analyze(code, relPath, kFixture);
            });
    }
    for (const FileAnalysisResult& result : results) EXPECT_EQ(result, expected);
}

TEST(PythonPlugin, ReportsAModuleMissingFromTheProjectAsExternal) {
    const TempDir project;
    const FileAnalysisResult result = analyze("import os\n", "main.py", project.path());
    EXPECT_TRUE(result.imports.empty());
    EXPECT_EQ(result.diagnostics,
              (Diagnostics{{"main.py", "os", Reason::externalModule, "Module 'os' is external (not scanned)"}}));
}

// The map has one entry per name for the whole file, without regard to scope: x is first bound to
// app/models.py, then the import inside load() rebinds it to app/core/engine.py. The backslash
// that ends a comment must not join the next line to it, or "models as y" would be lost. That name
// is no submodule of app/core, so y falls back to the package's __init__.py.
TEST(PythonPlugin, ReadsImportsAnywhereAndLetsTheLaterBindingWin) {
    const FileAnalysisResult result = analyze(R"(from . import models as x  # the first binding
from .core import (
    engine,  # the engine \
    models as y,
)
def load():
    from .core import engine as x
    import lib.tools
)",
                                              "app/main.py", kFixture);
    EXPECT_EQ(result.imports, (ImportMap{{"engine", "app/core/engine.py"},
                                         {"x", "app/core/engine.py"},
                                         {"y", "app/core/__init__.py"},
                                         {"lib", "lib/tools.py"}}));
    EXPECT_TRUE(result.diagnostics.empty());
}

TEST(PythonPlugin, AnalysesDeeplyNestedFilesWithoutDeepRecursion) {
    constexpr int kDepth = 5000;
    std::string calls = "def outer():\n    return ";
    for (int i = 0; i < kDepth; ++i) calls += "f(";
    calls += std::string(kDepth, ')') + "\n";

    // Every level indented by one more space; the class above makes each of them a method. The
    // grammar reads indents up to column 255 only.
    constexpr int kDefinitions = 250;
    // Definition i is indented by i + 1 spaces and is the whole body of the one before it, so d249
    // sits 250 levels below K.
    std::string definitions = "class K:\n";
    for (int i = 0; i < kDefinitions; ++i)
        definitions += std::string(i + 1, ' ') + "def d" + std::to_string(i) + "():\n";
    // The innermost function needs a body, and this one shows that imports and calls are still
    // found at the greatest depth. Its 251 spaces stay under the grammar's limit.
    definitions += std::string(kDefinitions + 1, ' ') + "import lib.tools; go()\n";

    FileAnalysisResult nestedCalls, nestedDefinitions;
    runOnSmallStack([&] {
        nestedCalls = analyze(calls);
        nestedDefinitions = analyze(definitions, "app/deep.py", kFixture);
    });
    // Repeated calls are kept, so 5,000 nested calls give 5,000 equal entries.
    EXPECT_EQ(nestedCalls.calls, Calls(kDepth, {"pkg/m.py:outer:function", "f"}));
    ASSERT_EQ(nestedDefinitions.symbols.size(), std::size_t(kDefinitions + 1));
    // The last symbol is the deepest one, because parents come first.
    EXPECT_EQ(nestedDefinitions.symbols.back().id, "app/deep.py:d" + std::to_string(kDefinitions - 1) + ":method");
    EXPECT_EQ(nestedDefinitions.calls, (Calls{{nestedDefinitions.symbols.back().id, "go"}}));
    EXPECT_EQ(nestedDefinitions.imports, (ImportMap{{"lib", "lib/tools.py"}}));
}
