/*
 * Checks that encodeCachedFileResult gives the same bytes as the JSON library, and gives nothing
 * where the library refuses the text. Each test text is planted in many fields by recordHolding,
 * and libraryBytes supplies the answer to compare with.
 */
#include "Cache/RecordEncoding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace lanternmoth;

namespace {

/// What the JSON library writes for the record, or nothing where it refuses the text.
std::optional<std::string> libraryBytes(const CachedFileResult& record) {
    try {
        // Text that is not UTF-8 makes dump throw; the empty result then has to match the
        // encoder's own refusal.
        return toJson(record).dump();
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

CachedFileResult recordHolding(const std::string& text) {
    CachedFileResult record;
    record.fileHash = "ab12";
    record.symbols.push_back(Symbol{"a.ts:" + text + ":function", SymbolKind::component, TextRange{1, 2, 3, 4},
                                    {"x.ts:in:function", text}, {"y.ts:out:method"}});
    // The largest 64-bit integer and a negative number test how numbers are written at their
    // extremes.
    record.symbols.push_back(Symbol{"a.ts:K:class", SymbolKind::classType,
                                    TextRange{std::numeric_limits<std::int64_t>::max(), -1, 0, 7}, {}, {}});
    // The text is both a key and part of a value here, since keys need escaping too.
    record.imports = {{text, "lib/" + text + ".ts"}, {"b", "b.py"}};
    record.calls = {{"a.ts:f:function", text}, {text, "g"}};
    record.diagnostics = {{"a.ts", text, ResolutionDiagnostic::Reason::fileNotFound, "File '" + text + "' does not exist"},
                          {"a.ts", "os", ResolutionDiagnostic::Reason::externalModule, std::nullopt}};
    return record;
}

} // namespace

TEST(RecordEncoding, WritesExactlyTheJsonLibrarysBytes) {
    std::string controls;
    // Built byte by byte from 0 to 31, because a string literal would end at the NUL.
    for (int c = 0; c < 0x20; ++c) controls.push_back(static_cast<char>(c));
    const std::vector<std::string> texts = {
        "",
        "plain",
        controls,
        "\x7f quote\" backslash\\ slash/ tab\t",
        "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xef\xbf\xbd",
        // Not UTF-8: overlong, surrogate, past U+10FFFF, cut short, stray continuation, 0xF5.
        "\xc0\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82", "\x80", "\xf5\x80\x80\x80", "ok\xff",
    };
    for (const std::string& text : texts) {
        const CachedFileResult record = recordHolding(text);
        EXPECT_EQ(encodeCachedFileResult(record), libraryBytes(record)) << testing::PrintToString(text);
    }
    // A default record covers empty lists and maps.
    EXPECT_EQ(encodeCachedFileResult(CachedFileResult{}), libraryBytes(CachedFileResult{}));
}
