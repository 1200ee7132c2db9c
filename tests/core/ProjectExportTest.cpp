/*
 * Checks the two export formats, Graphviz DOT text and JSON, from small models built in memory.
 * The DOT output is compared character by character and then, where Graphviz is installed, handed
 * to the real dot program, whose result and messages are inspected. The JSON output is decoded
 * again and compared with the model member by member, and models that JSON cannot hold have to
 * raise ExportError.
 */
#include "Export/ProjectExport.h"

#include "support/ModelBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace lanternmoth {
namespace {

using testing::makeModel;

// Stops short of the closing brace, which each expected text adds after its own nodes and edges.
const std::string kHeader = "digraph Lanternmoth {\n  rankdir=LR;\n  node [shape=box, fontname=\"SF Mono\", fontsize=10];\n";

TEST(GraphvizDOT, ExactText) {
    ProjectIR escaped = makeModel({"a\"b", "c\\d", "e\\\"f"});
    struct Case {
        const char* name;
        ProjectIR model;
        std::string expected;
    };
    // Nodes are listed in ascending id order before any edge. In ids a backslash is doubled and a
    // quote gets a backslash, so the four characters e\"f turn into the six of e\\\"f.
    const std::vector<Case> cases = {
        {"empty model", makeModel({}), kHeader + "}"},
        {"one call", makeModel({"b.ts:g:function", "a.ts:f:function"}, {{"b.ts:g:function", "a.ts:f:function"}}),
         kHeader + "  \"a.ts:f:function\";\n  \"b.ts:g:function\";\n"
                   "  \"b.ts:g:function\" -> \"a.ts:f:function\";\n}"},
        {"quotes and backslashes escaped", escaped,
         kHeader + "  \"a\\\"b\";\n  \"c\\\\d\";\n  \"e\\\\\\\"f\";\n}"},
        {"callees ascending, a callee outside the model kept",
         makeModel({"m", "B", "a"}, {{"m", "a"}, {"m", "B"}, {"m", "ghost"}}),
         kHeader + "  \"B\";\n  \"a\";\n  \"m\";\n"
                   "  \"m\" -> \"B\";\n  \"m\" -> \"a\";\n  \"m\" -> \"ghost\";\n}"},
    };
    for (const auto& c : cases) EXPECT_EQ(ProjectExport::graphvizDOT(c.model), c.expected) << c.name;
}

// Graphviz itself must accept what we write, odd ids included, without a single complaint.
TEST(GraphvizDOT, GraphvizRendersItWithoutWarnings) {
    // A nonzero status means the shell found no such program, and the test is then skipped instead
    // of failing.
    if (std::system("command -v dot >/dev/null 2>&1") != 0) GTEST_SKIP() << "Graphviz dot is not installed";
    // An id that ends in a backslash would swallow the closing quote of its own string if it were
    // not escaped. The last edge points to an id that is no symbol of the model, and one symbol
    // calls itself.
    ProjectIR model = makeModel(
        {"src/app.ts:main:function", "src/a:b.ts:say\"hi\":method", "lib\\win.py:Path:class",
         "web/caf\xC3\xA9.tsx:Menu:component", "src/app.ts:loop:function", "ends\\", "with space.py:f:function"},
        {{"src/app.ts:main:function", "src/a:b.ts:say\"hi\":method"},
         {"src/app.ts:main:function", "lib\\win.py:Path:class"},
         {"src/a:b.ts:say\"hi\":method", "web/caf\xC3\xA9.tsx:Menu:component"},
         {"src/app.ts:loop:function", "src/app.ts:loop:function"},
         {"ends\\", "with space.py:f:function"},
         {"lib\\win.py:Path:class", "not/in/model.ts:x:function"}});
    testing::TempDir dir;
    testing::writeFile(dir / "graph.dot", ProjectExport::graphvizDOT(model));
    // Messages go to a file because dot can warn and still exit with zero; the file has to stay
    // empty.
    std::string command = "dot -Tsvg '" + (dir / "graph.dot").string() + "' -o '" + (dir / "graph.svg").string() +
                          "' 2>'" + (dir / "stderr.txt").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << testing::readFile(dir / "stderr.txt");
    EXPECT_EQ(testing::readFile(dir / "stderr.txt"), "");
    std::string svg = testing::readFile(dir / "graph.svg");
    // Eight nodes: the seven symbols and the callee that only an edge names.
    std::size_t nodes = 0;
    for (std::size_t at = svg.find("class=\"node\""); at != std::string::npos; at = svg.find("class=\"node\"", at + 1))
        ++nodes;
    EXPECT_EQ(nodes, 8u);
    // The quotes come out in the form SVG uses for them, so dot undid the DOT escaping and read
    // the id as it was.
    EXPECT_NE(svg.find("say&quot;hi&quot;"), std::string::npos);
}

TEST(ProjectIRJSON, CompactAndPrettyBothReadBack) {
    ProjectIR model = makeModel({"a.ts:f:function", "b.ts:g:function"}, {{"a.ts:f:function", "b.ts:g:function"}});
    model.lastScan = 780000000.25;
    model.diagnostics = {{"a.ts", "./x", ResolutionDiagnostic::Reason::fileNotFound, std::nullopt}};
    std::string compact = ProjectExport::projectIRJSON(model, false);
    std::string pretty = ProjectExport::projectIRJSON(model, true);
    EXPECT_EQ(compact.find('\n'), std::string::npos);
    EXPECT_NE(pretty.find("\n  \"diagnostics\""), std::string::npos);
    // A diagnostic without a suggestion writes no member for it, not even a null.
    EXPECT_EQ(compact.find("suggestion"), std::string::npos);
    // Members come in sorted order.
    EXPECT_LT(compact.find("\"diagnostics\""), compact.find("\"lastScan\""));
    EXPECT_LT(compact.find("\"lastScan\""), compact.find("\"projectId\""));
    EXPECT_LT(compact.find("\"projectId\""), compact.find("\"symbols\""));
    for (const std::string& bytes : {compact, pretty}) {
        ProjectIR back = decodeProjectIR(bytes);
        EXPECT_EQ(back.projectId, model.projectId);
        EXPECT_EQ(back.lastScan, model.lastScan);
        EXPECT_EQ(back.symbols, model.symbols);
        EXPECT_EQ(back.diagnostics, model.diagnostics);
    }
}

TEST(ProjectIRJSON, UnencodableModelsFailWithExportError) {
    ProjectIR badId = makeModel({"caf\xE9.ts:f:function"}); // Latin-1, not UTF-8
    EXPECT_THROW(ProjectExport::projectIRJSON(badId, true), ExportError);
    ProjectIR badReference = makeModel({"a.ts:f:function"});
    badReference.symbols.begin()->second.refsIn.insert("\xFF");
    EXPECT_THROW(ProjectExport::projectIRJSON(badReference, false), ExportError);
    // JSON has no notation for either value, so the export has to refuse them.
    for (double date : {NAN, INFINITY}) {
        ProjectIR badDate = makeModel({});
        badDate.lastScan = date;
        EXPECT_THROW(ProjectExport::projectIRJSON(badDate, true), ExportError) << date;
    }
}

} // namespace
} // namespace lanternmoth
