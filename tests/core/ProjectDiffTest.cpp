/*
 * Compares two project models and checks what the comparison reports. One table covers the plain
 * diff, which lists ids and call edges that appeared or vanished, and a second covers the blast
 * radius delta, which lists for each distance from a target the callers that joined or left. The
 * remaining tests cover the hashing of edges and the JSON form of a result. In the model lists a
 * pair names the caller first and the callee second.
 */
#include "Diff/ProjectDiff.h"

#include "support/ModelBuilder.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace lanternmoth {
namespace {

using testing::makeModel;
using Edge = ProjectDiffResult::Edge;

struct DiffCase {
    const char* name;
    ProjectIR before;
    ProjectIR after;
    ProjectDiffResult expected;
};

TEST(ProjectDiff, Cases) {
    const ProjectIR base = makeModel({"a", "b", "c"}, {{"a", "b"}, {"b", "c"}});
    ProjectIR moved = base;
    moved.symbols.at("a").range = {5, 1, 9, 2};
    // b lists a as its caller, but a's refsOut does not hold b: that is not an edge.
    ProjectIR oneSided = makeModel({"a", "b"});
    oneSided.symbols.at("b").refsIn.insert("a");
    ProjectIR toGhost = makeModel({"a"});
    toGhost.symbols.at("a").refsOut.insert("ghost");

    // An id contains the kind, so turning x.ts:f:function into a class removes one id and adds
    // another, and the edge that pointed to it changes along with it. Expected values give added
    // then removed ids, then added then removed edges.
    const std::vector<DiffCase> cases = {
        {"against itself", base, base, {}},
        {"range change is not reported", base, moved, {}},
        {"refsIn alone is no edge", makeModel({"a", "b"}), oneSided, {}},
        {"edge to an unknown id is added", makeModel({"a"}), toGhost, {{}, {}, {{"a", "ghost"}}, {}}},
        {"edge to an unknown id is removed", toGhost, makeModel({"a"}), {{}, {}, {}, {{"a", "ghost"}}}},
        {"edges sorted by caller then callee", makeModel({"a", "b", "c"}),
         makeModel({"a", "b", "c"}, {{"a", "c"}, {"b", "a"}, {"a", "b"}}),
         {{}, {}, {{"a", "b"}, {"a", "c"}, {"b", "a"}}, {}}},
        {"ids sorted by code point", makeModel({"a.ts"}), makeModel({"b.ts", "B.ts", "a.ts", "\xC3\xA9.ts", "Z"}),
         {{"B.ts", "Z", "b.ts", "\xC3\xA9.ts"}, {}, {}, {}}},
        {"kind change shows as remove and add", makeModel({"x.ts:f:function", "x.ts:g:function"}, {{"x.ts:g:function", "x.ts:f:function"}}),
         makeModel({"x.ts:f:class", "x.ts:g:function"}, {{"x.ts:g:function", "x.ts:f:class"}}),
         {{"x.ts:f:class"}, {"x.ts:f:function"}, {{"x.ts:g:function", "x.ts:f:class"}}, {{"x.ts:g:function", "x.ts:f:function"}}}},
    };
    for (const auto& c : cases) EXPECT_EQ(ProjectDiff::diff(c.before, c.after), c.expected) << c.name;
}

struct DeltaCase {
    const char* name;
    ProjectIR before;
    ProjectIR after;
    std::int64_t maxDepth;
    // Holds an entry for each level from 1 to maxDepth, empty where nothing changed, and none when
    // maxDepth is 0 or less. An entry gives the callers gained and then those lost.
    std::map<std::int64_t, LevelDelta> expected;
};

TEST(ProjectDiff, BlastRadiusDeltaCases) {
    const ProjectIR lonely = makeModel({"T", "x"});
    // Caller C moves from level 1 (calls T directly) to level 2 (through B).
    const ProjectIR direct = makeModel({"T", "B", "C"}, {{"C", "T"}, {"B", "T"}});
    const ProjectIR viaB = makeModel({"T", "B", "C"}, {{"C", "B"}, {"B", "T"}});
    // A target that the model lacks has no callers there, so those in the later model count as
    // gained.
    const ProjectIR withoutTarget = makeModel({"B", "C"});
    const ProjectIR calledLater = makeModel({"T", "B", "C"}, {{"B", "T"}, {"C", "B"}});

    const std::vector<DeltaCase> cases = {
        {"no callers either side", lonely, lonely, 3, {{1, {}}, {2, {}}, {3, {}}}},
        {"depth 0", direct, viaB, 0, {}},
        {"negative depth", direct, viaB, -1, {}},
        {"caller moved a level out", direct, viaB, 2, {{1, {{}, {"C"}}}, {2, {{"C"}, {}}}}},
        {"target new in the later model", withoutTarget, calledLater, 3, {{1, {{"B"}, {}}}, {2, {{"C"}, {}}}, {3, {}}}},
        {"levels beyond the bound ignored", withoutTarget, calledLater, 1, {{1, {{"B"}, {}}}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProjectDiff::blastRadiusDelta("T", c.before, c.after, c.maxDepth), c.expected) << c.name;
}

TEST(ProjectDiffEdge, EqualEdgesHashAlike) {
    // The repeated pair collapses, which leaves three. The last edge joins to the same text as the
    // first, ab, but still has to count as different.
    std::unordered_set<Edge> edges{{"a", "b"}, {"a", "b"}, {"b", "a"}, {"ab", ""}};
    EXPECT_EQ(edges.size(), 3u);
    EXPECT_TRUE(edges.contains(Edge{"b", "a"}));
}

TEST(ProjectDiffJson, RoundTripAndEveryMemberRequired) {
    ProjectDiffResult result{{"n"}, {"o"}, {{"a", "b"}}, {{"c", "d"}}};
    Json json = toJson(result);
    EXPECT_EQ(projectDiffResultFromJson(json), result);
    for (const char* member : {"addedSymbols", "removedSymbols", "addedEdges", "removedEdges"}) {
        // Works on a new copy each round, so only one member is missing at a time.
        Json broken = json;
        broken.erase(member);
        EXPECT_THROW(projectDiffResultFromJson(broken), DecodeError) << member;
    }
    Json edgeWithoutTarget = json;
    edgeWithoutTarget["addedEdges"][0].erase("toId");
    EXPECT_THROW(projectDiffResultFromJson(edgeWithoutTarget), DecodeError);
}

} // namespace
} // namespace lanternmoth
