/*
 * Checks the JSON form of resolution diagnostics and the words that stand for reasons and scan
 * phases. Reading goes through a whole project document, which decodeDiagnostic builds around a
 * single diagnostic, so these tests also depend on decodeProjectIR.
 */
#include "ScanProgress.h"
#include "ImpactGraph.h"
#include "Resolution/ResolutionDiagnostic.h"

#include <gtest/gtest.h>

namespace lanternmoth {
namespace {

using Reason = ResolutionDiagnostic::Reason;

/// Diagnostics are read as part of the documents that hold them.
ResolutionDiagnostic decodeDiagnostic(const Json& diagnostic) {
    const Json model{
        {"projectId", "p"}, {"lastScan", 0}, {"symbols", Json::object()}, {"diagnostics", Json::array({diagnostic})}};
    return decodeProjectIR(model.dump()).diagnostics.at(0);
}

TEST(ResolutionDiagnosticJson, AbsentSuggestionIsLeftOutAndReadsBack) {
    ResolutionDiagnostic d{"src/a.ts", "lodash", Reason::externalModule, std::nullopt};
    Json json = toJson(d);
    // Without a suggestion the key is missing altogether, rather than written as null.
    EXPECT_EQ(json, Json::parse(R"({"importerPath":"src/a.ts","importPath":"lodash","reason":"externalModule"})"));
    EXPECT_EQ(decodeDiagnostic(json), d);

    d.suggestion = "Install it";
    EXPECT_EQ(decodeDiagnostic(toJson(d)), d);
}

TEST(ResolutionDiagnosticJson, NullSuggestionReadsAsAbsent) {
    // Null is accepted when reading, although writing never produces it here, and the unknown key
    // "x" is ignored.
    auto d = decodeDiagnostic(
        Json::parse(R"({"importerPath":"a","importPath":"b","reason":"ambiguousMatch","suggestion":null,"x":1})"));
    EXPECT_EQ(d, (ResolutionDiagnostic{"a", "b", Reason::ambiguousMatch, std::nullopt}));
}

TEST(ResolutionDiagnosticJson, UnknownReasonWordsFail) {
    // Words match by exact case, so "ExternalModule" fails where "externalModule" is accepted.
    for (const char* word : {"ExternalModule", "timeout", ""}) {
        Json json{{"importerPath", "a"}, {"importPath", "b"}, {"reason", word}};
        EXPECT_THROW(decodeDiagnostic(json), DecodeError) << word;
    }
}

TEST(ResolutionDiagnostic, SuggestionPresenceTakesPartInEqualityAndHash) {
    ResolutionDiagnostic without{"a", "b", Reason::fileNotFound, std::nullopt};
    ResolutionDiagnostic withEmpty{"a", "b", Reason::fileNotFound, ""};
    EXPECT_NE(without, withEmpty);
    // Equal hashes would be legal for unequal values; this asks for more, namely that the presence
    // of a suggestion is mixed into the hash.
    EXPECT_NE(std::hash<ResolutionDiagnostic>{}(without), std::hash<ResolutionDiagnostic>{}(withEmpty));
}

TEST(RecordWords, ConvertBothWaysExactly) {
    for (auto reason : {Reason::noTsConfig, Reason::externalModule, Reason::fileNotFound, Reason::ambiguousMatch})
        EXPECT_EQ(reasonFromWord(toWord(reason)), reason);
    for (auto phase : {ScanPhase::discoveringFiles, ScanPhase::hashing, ScanPhase::parsing, ScanPhase::linking,
                       ScanPhase::savingCache})
        EXPECT_EQ(scanPhaseFromWord(toWord(phase)), phase);
    EXPECT_EQ(toWord(ScanPhase::linking), "linking");
    EXPECT_EQ(toWord(Reason::noTsConfig), "noTsConfig");
    // An unknown phase word gives an empty result instead of throwing, unlike an unknown reason in
    // a document.
    EXPECT_FALSE(scanPhaseFromWord("Linking"));
}

} // namespace
} // namespace lanternmoth
