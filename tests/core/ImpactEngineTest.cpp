#include "ImpactEngine.h"

#include "support/ModelBuilder.h"

#include <gtest/gtest.h>

namespace lanternmoth {
namespace {

using testing::makeModel;

struct RadiusCase {
    const char* name;
    ProjectIR model;
    std::string target;
    std::int64_t maxDepth;
    ImpactLevels expected;
};

TEST(BlastRadius, Cases) {
    // Chain: D calls C calls B calls A.
    const ProjectIR chain = makeModel({"A", "B", "C", "D"}, {{"B", "A"}, {"C", "B"}, {"D", "C"}});
    const ProjectIR cycle = makeModel({"A", "B", "C"}, {{"A", "B"}, {"B", "C"}, {"C", "A"}});
    // X reaches A directly and through Y and Z, so it sits at level 1 only.
    const ProjectIR twoRoutes = makeModel({"A", "X", "Y", "Z"}, {{"X", "A"}, {"Z", "A"}, {"Y", "Z"}, {"X", "Y"}});
    // The caller "ghost" is listed in refsIn but has no symbol: placed, not followed.
    ProjectIR missingCaller = makeModel({"A", "B"}, {{"B", "A"}});
    missingCaller.symbols.at("A").refsIn.insert("ghost");
    // A fan-in where every level holds several ids.
    const ProjectIR fan = makeModel({"T", "a", "b", "c", "d"}, {{"a", "T"}, {"b", "T"}, {"c", "a"}, {"d", "b"}, {"d", "a"}});

    const std::vector<RadiusCase> cases = {
        {"depth 0", chain, "A", 0, {}},
        {"negative depth", chain, "A", -3, {}},
        {"target not in model", chain, "nope", 5, {}},
        {"target without callers", chain, "D", 5, {}},
        {"cycle never includes the target", cycle, "A", 5, {{1, {"C"}}, {2, {"B"}}}},
        {"bound cuts the chain", chain, "A", 2, {{1, {"B"}}, {2, {"C"}}}},
        {"whole chain", chain, "A", 12, {{1, {"B"}}, {2, {"C"}}, {3, {"D"}}}},
        {"shortest distance wins", twoRoutes, "A", 5, {{1, {"X", "Z"}}, {2, {"Y"}}}},
        {"missing caller placed, not followed", missingCaller, "A", 5, {{1, {"B", "ghost"}}}},
        {"several ids per level", fan, "T", 3, {{1, {"a", "b"}}, {2, {"c", "d"}}}},
    };
    for (const auto& c : cases) EXPECT_EQ(calculateBlastRadius(c.target, c.model, c.maxDepth), c.expected) << c.name;
}

TEST(BlastRadius, ReadsOnlyRefsIn) {
    // refsOut claims B calls A, but A's refsIn does not say so: the search follows callers only.
    ProjectIR model = makeModel({"A", "B"});
    model.symbols.at("B").refsOut.insert("A");
    EXPECT_TRUE(calculateBlastRadius("A", model, 3).empty());
}

} // namespace
} // namespace lanternmoth
