#include "Cache/ProjectCache.h"
#include "Config/LanternmothConfig.h"
#include "ImpactGraph.h"
#include "Support/JsonFields.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace lanternmoth;
using namespace lanternmoth::testing;

// A number beyond the range of a double stops the JSON parser with an error of its own kind,
// which must fail the document like any syntax error instead of escaping the readers.
TEST(JsonFields, NumbersTooLargeForADoubleFailTheDocument) {
    for (const char* text : {"1e400", "[-1e400]", "{\"a\":99999999999999999900000000e652972142}"})
        EXPECT_THROW(json_fields::parse(text), DecodeError) << text;

    EXPECT_THROW(decodeProjectIR(R"({"projectId":"p","lastScan":1e400,"symbols":{}})"), DecodeError);

    TempDir project;
    writeFile(project / "lanternmoth.json", R"({"exclude":[],"maxDepth":1e400})");
    EXPECT_EQ(LanternmothConfig::loadIfPresent(project.path()), std::nullopt);

    writeFile(project / "record.json", R"({"calls":[],"diagnostics":[],"fileHash":"","imports":{},"symbols":[)"
                                       R"({"id":"a:f:function","kind":"function","refsIn":[],"refsOut":[],)"
                                       R"("range":{"startLine":1e999,"startCol":1,"endLine":1,"endCol":1}}]})");
    EXPECT_EQ(ProjectCache::loadRecord(project / "record.json"), std::nullopt);
}

// The underlying parser stops at a NUL byte as if the input ended there.
TEST(JsonFields, ANulByteAnywhereFailsTheDocument) {
    using namespace std::string_literals;
    for (const std::string& text : {"{}\0garbage"s, "{\"a\":\"x\0y\"}"s, "\0"s})
        EXPECT_THROW(json_fields::parse(text), DecodeError);

    TempDir project;
    writeFile(project / "lanternmoth.json", "{\"exclude\":[],\"maxDepth\":3}\0{\"garbage\""s);
    EXPECT_EQ(LanternmothConfig::loadIfPresent(project.path()), std::nullopt);
}
