/*
 * Checks the helpers behind keyboard navigation and search in the graph: stepping through levels
 * and siblings, finding a neighbour, and finding a symbol by text. They are pure functions of
 * their arguments, and where there is nothing to go to they give an empty result.
 */
#include "graph/GraphNavigation.h"

#include <gtest/gtest.h>

namespace lanternmoth {
namespace {

// The level climbs to the smaller of 3 and the depth, then returns to 1. Depth 7 gives 2, 3, 1, 2;
// depth 0 stays at 1.
TEST(GraphNavigation, TabCyclesLevelsUpToThreeOrTheDepth) {
    struct Case {
        std::int64_t maxDepth;
        std::vector<std::int64_t> levels;
    };
    for (const Case& c : {Case{2, {2, 1, 2}}, Case{1, {1, 1, 1}}, Case{7, {2, 3, 1, 2}}, Case{0, {1, 1}}}) {
        std::int64_t level = 1;
        for (std::int64_t expected : c.levels) {
            level = nextBlastRadiusLevel(level, c.maxDepth);
            EXPECT_EQ(level, expected) << "maxDepth " << c.maxDepth;
        }
    }
}

TEST(GraphNavigation, SiblingsWrapAround) {
    // Stepping back from 0 must wrap to 2, where a plain `%` in C++ would leave -1.
    EXPECT_EQ(cycledIndex(0, -1, 3), 2);
    EXPECT_EQ(cycledIndex(2, 1, 3), 0);
    EXPECT_EQ(cycledIndex(0, 1, 3), 1);
    EXPECT_EQ(cycledIndex(0, 1, 1), 0);
    const ImpactLevels levels{{1, {"c", "a", "b"}}};
    EXPECT_EQ(levelIdsAscending(levels, 1), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(levelIdsAscending(levels, 2).empty());
}

TEST(GraphNavigation, ParentAndChildAreTheSmallestIds) {
    ProjectIR model;
    // The fourth value holds the callers and the fifth the callees.
    model.symbols["m"] = Symbol{"m", SymbolKind::function, {}, {"z", "b"}, {"y", "c"}};
    model.symbols["lonely"] = Symbol{"lonely", SymbolKind::function, {}, {}, {}};
    EXPECT_EQ(firstCaller(model, "m"), "b");
    EXPECT_EQ(firstCallee(model, "m"), "c");
    EXPECT_FALSE(firstCaller(model, "lonely"));
    EXPECT_FALSE(firstCallee(model, "lonely"));
    EXPECT_FALSE(firstCaller(model, "missing"));
}

TEST(GraphNavigation, SearchMatchesTrimmedTextIgnoringCase) {
    ProjectIR model;
    // The symbols are left blank, so a match can only come from the map key.
    model.symbols["shop/pricing.py:price_total:function"] = Symbol{};
    model.symbols["web/cart.ts:addItem:function"] = Symbol{};
    EXPECT_EQ(firstSearchMatch(model, QStringLiteral("  PRICE_T \n")), "shop/pricing.py:price_total:function");
    EXPECT_EQ(firstSearchMatch(model, QStringLiteral("additem")), "web/cart.ts:addItem:function");
    // Text that is blank after trimming finds nothing, although an empty string is contained in
    // every id.
    EXPECT_FALSE(firstSearchMatch(model, QStringLiteral("   ")));
    EXPECT_FALSE(firstSearchMatch(model, QStringLiteral("nothing")));
}

} // namespace
} // namespace lanternmoth
