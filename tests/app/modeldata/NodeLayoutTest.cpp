/*
 * Pins down where the symbols of a model are placed: by simulated forces up to 400 symbols, on a
 * circle beyond that. computeForceLayout returns points by id, while laidOutSymbolsOf returns ids,
 * kinds and points as parallel arrays sorted by id, and both must agree. The result may depend
 * only on the symbols and the calls between them, not on insertion order or on calls that lead
 * nowhere.
 */
#include "modeldata/NodeLayout.h"
#include "modeldata/SortedSymbols.h"

#include "support/ModelBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace lanternmoth {
namespace {

using testing::makeModel;

// Up to 9,000 ids have four digits and are already in string order. Beyond that "f10000" sorts
// before "f1001", so the order built here is no longer the sorted one.
std::vector<std::string> ids(int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
        out.push_back("f" + std::to_string(1000 + i) + ".py:f:function");
    return out;
}

TEST(NodeLayoutTest, SmallModels) {
    // Coordinates are held within 0.62 of the centre, so two unconnected symbols end 1.24 apart,
    // while a call holds them at 2 * 0.316 = 0.632. The looser tolerances belong to the pairs that
    // the forces move.
    const struct {
        const char* name;
        ProjectIR model;
        std::vector<std::pair<std::string, QPointF>> expected;
        double tolerance;
    } cases[] = {
        {"empty", makeModel({}), {}, 0},
        {"one symbol stays at its start", makeModel({"a"}), {{"a", {0.45, 0}}}, 1e-12},
        {"two strangers are pushed to the bound", makeModel({"a", "b"}), {{"a", {0.62, 0}}, {"b", {-0.62, 0}}}, 1e-3},
        {"a call balances at about 0.632", makeModel({"a", "b"}, {{"a", "b"}}), {{"a", {0.316, 0}}, {"b", {-0.316, 0}}}, 2e-3},
        {"calls both ways are one edge", makeModel({"a", "b"}, {{"a", "b"}, {"b", "a"}}),
         {{"a", {0.316, 0}}, {"b", {-0.316, 0}}}, 2e-3},
        {"self and outside calls give no edge", makeModel({"a", "b"}, {{"a", "a"}, {"a", "zzz"}}),
         {{"a", {0.62, 0}}, {"b", {-0.62, 0}}}, 1e-3},
    };
    for (const auto& c : cases) {
        const NodePositions positions = NodeLayout::computeForceLayout(c.model);
        // Stops here on a wrong count, since the lookups by id below rely on the points being
        // there.
        ASSERT_EQ(positions.size(), c.expected.size()) << c.name;
        for (const auto& [id, point] : c.expected) {
            EXPECT_NEAR(positions.at(id).x(), point.x(), c.tolerance) << c.name << " " << id;
            EXPECT_NEAR(positions.at(id).y(), point.y(), c.tolerance) << c.name << " " << id;
        }
    }
}

TEST(NodeLayoutTest, SelfAndOutsideCallsMatchNoCallsExactly) {
    EXPECT_EQ(NodeLayout::computeForceLayout(makeModel({"a", "b", "c"}, {{"a", "a"}, {"b", "nowhere"}})),
              NodeLayout::computeForceLayout(makeModel({"a", "b", "c"})));
}

TEST(NodeLayoutTest, ForceLayoutUpToFourHundredThenCircle) {
    std::vector<testing::Call> chain;
    const auto four00 = ids(400);
    for (std::size_t i = 0; i + 1 < four00.size(); ++i)
        chain.emplace_back(four00[i], four00[i + 1]);
    const NodePositions force = NodeLayout::computeForceLayout(makeModel(four00, chain));
    bool anyOffCircle = false;
    for (const auto& [id, p] : force) {
        EXPECT_LE(std::abs(p.x()), 0.62);
        EXPECT_LE(std::abs(p.y()), 0.62);
        // The symbols start on a circle of radius 0.45. One that has left it proves that the
        // forces ran and the circle was not simply returned.
        anyOffCircle |= std::abs(std::hypot(p.x(), p.y()) - 0.45) > 1e-6;
    }
    EXPECT_TRUE(anyOffCircle);

    const auto four01 = ids(401);
    const NodePositions circle = NodeLayout::computeForceLayout(makeModel(four01));
    ASSERT_EQ(circle.size(), 401u);
    for (const auto& [id, p] : circle)
        EXPECT_NEAR(std::hypot(p.x(), p.y()), 0.45, 1e-12);
    // The first id in sorted order sits at angle zero.
    EXPECT_EQ(circle.at(four01.front()), QPointF(0.45, 0));
}

TEST(NodeLayoutTest, SameModelSamePositions) {
    const auto some = ids(60);
    std::vector<testing::Call> calls;
    // Since 7 and 60 share no factor, each symbol is called exactly once, and none calls itself:
    // symbol 10 calls 73 % 60 = 13.
    for (std::size_t i = 0; i < some.size(); ++i)
        calls.emplace_back(some[i], some[(i * 7 + 3) % some.size()]);
    const ProjectIR model = makeModel(some, calls);
    ProjectIR shuffled;
    // The same symbols inserted in another order: the map iterates differently.
    for (auto it = some.rbegin(); it != some.rend(); ++it)
        shuffled.symbols.emplace(*it, model.symbols.at(*it));
    EXPECT_EQ(NodeLayout::computeForceLayout(model), NodeLayout::computeForceLayout(shuffled));
}

TEST(NodeLayoutTest, SortedSymbolsLaidOutAtOnceGetTheLayoutsPointsExactly) {
    // 120,000 symbols are sorted in parts on several threads.
    for (int n : {0, 1, 400, 401, 1000, 120000}) {
        // 400 and 401 lie on either side of the switch from forces to circle, so both layouts are
        // compared.
        std::vector<std::string> some = ids(n);
        // Descending input makes sure the sorting has work to do.
        std::reverse(some.begin(), some.end());
        std::vector<testing::Call> calls;
        for (std::size_t i = 0; i + 1 < some.size(); ++i)
            calls.emplace_back(some[i], some[i + 1]);
        const ProjectIR model = makeModel(some, calls);
        const SortedSymbols expected = sortedSymbolsOf(model, NodeLayout::computeForceLayout(model));
        const SortedSymbols got = laidOutSymbolsOf(model);
        EXPECT_EQ(got.ids.size(), static_cast<std::size_t>(n));
        EXPECT_TRUE(std::is_sorted(got.ids.begin(), got.ids.end())) << n;
        EXPECT_EQ(got.ids, expected.ids) << n;
        EXPECT_EQ(got.kinds, expected.kinds) << n;
        // The loop below indexes both arrays, so unequal lengths must end the test first.
        ASSERT_EQ(got.basePoints.size(), expected.basePoints.size()) << n;
        for (std::size_t i = 0; i < got.basePoints.size(); ++i) {
            // Coordinates are compared one by one because == on QPointF tolerates small
            // differences, while == on doubles does not.
            EXPECT_EQ(got.basePoints[i].x(), expected.basePoints[i].x()) << n << " " << got.ids[i];
            EXPECT_EQ(got.basePoints[i].y(), expected.basePoints[i].y()) << n << " " << got.ids[i];
        }
    }
}

} // namespace
} // namespace lanternmoth
