// Files whose trees are very deep or very wide: a scan of one completes with the records it
// should have, and Cancel ends a scan that is in the middle of one, while it parses or queries.
#include "Cache/ProjectCache.h"
#include "Parsing/TreeSitter.h"
#include "Parsing/Utf16Text.h"
#include "support/TempDir.h"
#include "SymbolScanner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

using namespace lanternmoth;
using namespace lanternmoth::testing;

namespace {

struct Shape {
    const char* name;
    std::string relPath;
    std::string text;
    const TSLanguage* language;
    std::size_t calls;
};

std::string repeated(std::string_view head, std::size_t count, const std::function<std::string(std::size_t)>& term,
                     std::string_view separator, std::string_view tail) {
    std::string text(head);
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) text += separator;
        text += term(i);
    }
    return text += tail;
}

/// Deeper than 65,536 levels, or one block of many statements; every term calls f from run.
const std::vector<Shape>& shapes() {
    static const std::vector<Shape> table = [] {
        constexpr std::size_t kDeep = 70000;
        constexpr std::size_t kWide = 100000;
        auto call = [](std::size_t i) { return "f(" + std::to_string(i) + ")"; };
        return std::vector<Shape>{
            {"a deep JavaScript sum", "deep.js",
             repeated("function f(i) { return i; }\nfunction run() { return ", kDeep, call, " + ", "; }\n"),
             tree_sitter_tsx(), kDeep},
            {"a deep Python sum", "deep.py", repeated("def f(i):\n    return i\ndef run():\n    return ", kDeep, call, " + ", "\n"),
             tree_sitter_python(), kDeep},
            {"a wide JavaScript block", "wide.js",
             repeated("function f(i) { return i; }\nfunction run() {\n", kWide, [](std::size_t) { return std::string("  f();"); },
                      "\n", "\n}\n"),
             tree_sitter_tsx(), kWide},
        };
    }();
    return table;
}

/// How often parsing the text alone asks its stop check.
int parseChecks(const Shape& shape) {
    ts::Parser parser;
    parser.setLanguage(shape.language);
    int checks = 0;
    const std::u16string text = utf8ToUtf16(shape.text);
    EXPECT_TRUE(parser.parseUtf16(text, [&] { return ++checks < 0; }));
    return checks;
}

class LargeShapeTest : public ::testing::TestWithParam<std::size_t> {
protected:
    ScopedTestHome home;
    TempDir root;
    SymbolScanner scanner = SymbolScanner::withDefaultPlugins();
    const Shape& shape = shapes()[GetParam()];

    void SetUp() override { writeFile(root / shape.relPath, shape.text); }

    /// Cancels at the check after the given number; the scan must end as cancelled, and soon.
    void expectCancelledAfter(int checks) {
        std::atomic<int> asked = 0;
        auto scan = std::async(std::launch::async, [&] {
            scanner.scanProject(root.path(), {}, 200, 2, std::nullopt, {}, [&] { return ++asked > checks; });
        });
        // Generous: under ThreadSanitizer on a busy machine half a parse of these shapes alone
        // takes over ten seconds, and what this catches is a scan that never ends.
        ASSERT_EQ(scan.wait_for(std::chrono::seconds(120)), std::future_status::ready) << "Cancel did not end the scan";
        try {
            scan.get();
            ADD_FAILURE() << "the scan was not cancelled";
        } catch (const SymbolScannerError& error) {
            EXPECT_EQ(error.kind(), SymbolScannerError::Case::cancelled);
        }
    }
};

} // namespace

TEST_P(LargeShapeTest, CompletesWithEveryCall) {
    SCOPED_TRACE(shape.name);
    ProjectIR model = scanner.scanProject(root.path(), {}, 200, 2, std::nullopt);
    const std::string run = shape.relPath + ":run:function";
    const std::string f = shape.relPath + ":f:function";
    ASSERT_EQ(model.symbols.size(), 2u);
    EXPECT_EQ(model.symbols.at(run).refsOut, (std::set<std::string>{f}));
    auto record = ProjectCache::loadFile(root.path(), shape.relPath);
    ASSERT_TRUE(record);
    ASSERT_EQ(record->calls.size(), shape.calls);
    for (const CachedCallSite& call : record->calls) ASSERT_EQ(call, (CachedCallSite{run, "f"}));
    // One copy of the caller's id, however many calls it makes.
    for (const CachedCallSite& call : record->calls) ASSERT_EQ(&call.callerId.str(), &record->calls[0].callerId.str());
}

TEST_P(LargeShapeTest, CancelEndsTheScanWhileParsing) {
    SCOPED_TRACE(shape.name);
    // The walks ask a few times before the file's step begins; parsing asks hundreds of times.
    expectCancelledAfter(parseChecks(shape) / 2);
}

TEST_P(LargeShapeTest, CancelEndsTheScanWhileQuerying) {
    SCOPED_TRACE(shape.name);
    // Past every check of the walks and of parsing, within the first query's run.
    expectCancelledAfter(parseChecks(shape) + 50);
}

INSTANTIATE_TEST_SUITE_P(Shapes, LargeShapeTest, ::testing::Range<std::size_t>(0, shapes().size()));
