// The bulk readers of project models and cache records must accept and reject exactly what the
// general JSON readers do, and stay correct when each worker thread reuses its parser.

#include "Cache/CachedFileResult.h"
#include "ImpactGraph.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace lanternmoth {
namespace {

/// A model document whose only symbol has the members `symbolMembers` and whose top level
/// also holds `extraMembers` (each with a trailing comma when not empty).
std::string modelWithSymbol(const std::string& symbolMembers, const std::string& extraMembers = "") {
    return R"({)" + extraMembers + R"("projectId":"p","lastScan":1,"symbols":{"a.ts:f:function":{)" + symbolMembers +
           R"("id":"a.ts:f:function","range":{"startLine":1,"startCol":1,"endLine":1,"endCol":2},)"
           R"("refsIn":[],"refsOut":[]}}})";
}

std::string recordWithImports(const std::string& imports) {
    return R"({"calls":[],"diagnostics":[],"fileHash":"h","symbols":[],"imports":{)" + imports + "}}";
}

TEST(JsonReading, ARepeatedMemberNameKeepsOnlyItsLastValue) {
    const ProjectIR model = decodeProjectIR(modelWithSymbol(R"("kind":"arrow","kind":"method",)"));
    EXPECT_EQ(model.symbols.at("a.ts:f:function").kind, SymbolKind::method);
    EXPECT_THROW(decodeProjectIR(modelWithSymbol(R"("kind":"method","kind":"arrow",)")), DecodeError);
    EXPECT_THROW(decodeProjectIR(modelWithSymbol(R"("kind":"method","kind":null,)")), DecodeError);

    // In the maps too: an earlier value under the same name is never read.
    const ProjectIR twice = decodeProjectIR(R"({"projectId":"p","lastScan":1,"symbols":{"a.ts:f:function":3,)"
                                            R"("a.ts:f:function":{"id":"x","kind":"class","refsIn":[],"refsOut":[],)"
                                            R"("range":{"startLine":1,"startCol":1,"endLine":1,"endCol":2}}}})");
    ASSERT_EQ(twice.symbols.size(), 1u);
    EXPECT_EQ(twice.symbols.at("a.ts:f:function").id, "x");
    EXPECT_EQ(decodeCachedFileResult(recordWithImports(R"("b":"b.ts","a":1,"a":"x.ts")")).imports,
              (ImportMap{{"a", "x.ts"}, {"b", "b.ts"}}));
    EXPECT_THROW(decodeCachedFileResult(recordWithImports(R"("a":"x.ts","a":1)")), DecodeError);
}

// JSON puts no bound on integers: one beyond 64 bits is a number like any other, nearest double
// included, and only an integer member refuses it.
TEST(JsonReading, IntegersBeyond64BitsAreNumbersButNoIntegers) {
    const std::string huge = "123456789012345678901234";
    const ProjectIR model = decodeProjectIR(R"({"projectId":"\")" + huge + R"(","lastScan":-)" + huge +
                                            R"(,"symbols":{},"extra":[)" + huge + "]}");
    EXPECT_EQ(model.lastScan, -std::strtod(huge.c_str(), nullptr));
    EXPECT_EQ(model.projectId, "\"" + huge) << "digits inside a text are no number";
    const std::string fraction = "0.123456789012345678901234e1";
    EXPECT_EQ(decodeProjectIR(R"({"projectId":"p","lastScan":)" + fraction + R"(,"symbols":{}})").lastScan,
              std::strtod(fraction.c_str(), nullptr));

    struct Case {
        const char* startLine;
        std::optional<std::int64_t> read; // nothing = the document fails
    };
    const Case cases[] = {
        {"9223372036854775807", INT64_MAX},   {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt}, {"18446744073709551616", std::nullopt},
        {"123456789012345678901234", std::nullopt}, {"1e19", std::nullopt},
        {"3.0", 3},                            {"2.5", std::nullopt},
    };
    for (const auto& c : cases) {
        std::string doc = modelWithSymbol(R"("kind":"function",)");
        doc.replace(doc.find(R"("startLine":1)"), 13, std::string(R"("startLine":)") + c.startLine);
        if (c.read) {
            EXPECT_EQ(decodeProjectIR(doc).symbols.at("a.ts:f:function").range.startLine, *c.read) << c.startLine;
        } else {
            EXPECT_THROW(decodeProjectIR(doc), DecodeError) << c.startLine;
        }
    }
}

TEST(JsonReading, DeepNestingInAnUnknownMemberIsStillJson) {
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    EXPECT_NO_THROW(decodeProjectIR(modelWithSymbol(R"("kind":"function",)", R"("extra":)" + deep + ",")));
    EXPECT_THROW(decodeProjectIR(modelWithSymbol(R"("kind":"function",)", R"("extra":)" + deep + "],")),
                 DecodeError);
}

TEST(JsonReading, OnlyALeadingByteOrderMarkAndWhiteSpaceSurroundTheDocument) {
    const std::string record = recordWithImports("");
    EXPECT_NO_THROW(decodeCachedFileResult("\xEF\xBB\xBF" + record));
    EXPECT_NO_THROW(decodeCachedFileResult(" \n" + record + "\t\r\n"));
    for (const std::string& bad : {" \xEF\xBB\xBF" + record, record + std::string(1, '\0'),
                                   record + std::string("\0{}", 3), record + "{}", std::string()})
        EXPECT_THROW(decodeCachedFileResult(bad), DecodeError) << bad;
}

CachedFileResult recordNamed(const std::string& name, int symbolCount) {
    CachedFileResult record;
    record.fileHash = name;
    for (int i = 0; i < symbolCount; ++i) {
        const std::string id = makeSymbolId(name, "f" + std::to_string(i), SymbolKind::function);
        record.symbols.push_back(Symbol{id, SymbolKind::function, {i + 1, 1, i + 2, 3}, {}, {}});
        record.calls.push_back({id, "g" + std::to_string(i)});
    }
    record.imports = {{"g0", name + ".ts"}};
    return record;
}

// Each thread keeps one parser for small documents and takes a fresh one for large documents;
// neither may leak values from one document into the next.
TEST(JsonReading, ThreadsDecodingSmallAndLargeDocumentsEachGetTheirOwn) {
    constexpr int kThreads = 8;
    std::vector<CachedFileResult> records;
    std::vector<std::string> bytes;
    for (int t = 0; t < kThreads; ++t) {
        // Every other thread alternates with a record beyond a megabyte.
        records.push_back(recordNamed("small" + std::to_string(t), 3));
        records.push_back(recordNamed("large" + std::to_string(t), t % 2 ? 6000 : 3));
    }
    for (const auto& record : records) bytes.push_back(toJson(record).dump());
    ASSERT_GT(bytes[3].size(), 1u << 20);

    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 10; ++round) {
                const int which = 2 * t + round % 2;
                if (decodeCachedFileResult(bytes[which]) != records[which]) ++wrong[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
}

} // namespace
} // namespace lanternmoth
