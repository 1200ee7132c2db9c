/*
 * Checks how an edge of the graph is styled and shaped. The fixture sorts both ends of an edge by
 * selection, caller level and callee set, then passes them to `edgeStyle`, so the style tests
 * cover the sorting and the rules together. The remaining tests cover pure functions: the opacity
 * of arrowheads, the seed made from two id hashes, the control point that the seed bends, and the
 * corners of the arrowhead.
 */
#include "widgets/AppStyle.h"
#include "graph/EdgeStyle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lanternmoth {
namespace {

/// A selection of "sel" with callers l1 (level 1), l2a/l2b (2), l3 (3), l4 (4) and callee "down".
struct Fixture {
    // Tests may change these fields before calling `style`. Ids in none of them, such as "x",
    // count as unrelated to the selection.
    std::optional<std::string> selected = "sel";
    std::set<std::string> downstream{"down"};
    LevelIndex levels{{"l1", 1}, {"l2a", 2}, {"l2b", 2}, {"l3", 3}, {"l4", 4}};
    QColor secondary{128, 128, 128};

    // `added` marks an edge the diff adds; both ends are sorted against the same selection, levels
    // and callees.
    EdgeStyle style(const std::string& from, const std::string& to, double opacity = 0.55, bool added = false) const {
        return edgeStyle(edgeEnd(from, selected, levels, downstream), edgeEnd(to, selected, levels, downstream), added,
                         {opacity, secondary});
    }
};

TEST(EdgeStyle, OpacityFollowsTheSettingWithinItsRange) {
    // An active edge gets 0.55 times the setting and an inactive one 0.12 times: 0.55 gives 0.3025
    // and 0.066. The setting is first limited to 0.3 to 1, so 0.2 counts as 0.3 and gives 0.165,
    // and 7 counts as 1. Infinity is not limited to 1 but replaced by the default.
    struct Case {
        double setting, active, inactive;
    };
    const Fixture f;
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // A stored value that is not a finite number draws as the default, 0.55.
    for (const Case& c : {Case{0.2, 0.165, 0.036}, Case{0.55, 0.3025, 0.066}, Case{1.0, 0.55, 0.12}, Case{7, 0.55, 0.12},
                          Case{nan, 0.3025, 0.066}, Case{inf, 0.3025, 0.066}, Case{-inf, 0.3025, 0.066}}) {
        SCOPED_TRACE(c.setting);
        EXPECT_NEAR(f.style("l1", "sel", c.setting).opacity, c.active, 1e-12);
        EXPECT_NEAR(f.style("x", "y", c.setting).opacity, c.inactive, 1e-12);
    }
}

TEST(EdgeStyle, RulesByDiffSelectionAndLevel) {
    const Fixture f;
    const QColor secondary = f.secondary;
    struct Case {
        const char* from;
        const char* to;
        bool addedInDiff;
        EdgeStyle expected;
    };
    // The first two rows differ only in the diff flag, which wins over the blue of a selected
    // symbol's call. Between two levels the one nearer the selection sets the width: "l1" to "l3"
    // is 2.6 like level 1, not 1.2 like level 3. One related end is enough to make an edge active;
    // only "x" to "y" has none.
    const Case cases[] = {
        {"sel", "down", true, {NamedColor::green, 2.0, 0.95, true, 7}},
        {"sel", "down", false, {NamedColor::blue, 2.1, 0.8, true, 7}},
        {"l1", "sel", false, {secondary, 2.6, 0.3025, true, 6.5}},
        {"l2a", "l2b", false, {secondary, 1.8, 0.3025, true, 6.5}},
        {"l1", "l3", false, {secondary, 2.6, 0.3025, true, 6.5}},
        {"l3", "x", false, {secondary, 1.2, 0.3025, true, 6.5}},
        {"l4", "x", false, {secondary, 0.8, 0.3025, true, 6.5}},
        {"down", "x", false, {secondary, 1.4, 0.3025, true, 6.5}},
        {"x", "y", false, {secondary, 0.8, 0.066, false, 6.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + "->" + c.to);
        const EdgeStyle style = f.style(c.from, c.to, 0.55, c.addedInDiff);
        EXPECT_EQ(style.color, c.expected.color);
        EXPECT_DOUBLE_EQ(style.lineWidth, c.expected.lineWidth);
        // The expected opacity is a product such as 0.55 * 0.55, so it is compared with a margin.
        EXPECT_NEAR(style.opacity, c.expected.opacity, 1e-12);
        EXPECT_EQ(style.showArrow, c.expected.showArrow);
        EXPECT_DOUBLE_EQ(style.arrowSize, c.expected.arrowSize);
    }
}

TEST(EdgeStyle, WithoutSelectionEveryEdgeIsInactive) {
    Fixture f;
    // Levels and callees are cleared along with the selection, since they only have a meaning
    // relative to it.
    f.selected.reset();
    f.downstream.clear();
    f.levels.clear();
    const EdgeStyle style = f.style("a", "b");
    EXPECT_FALSE(style.showArrow);
    EXPECT_NEAR(style.opacity, 0.066, 1e-12);
}

TEST(EdgeStyle, ArrowheadsAreALittleMoreOpaque) {
    // 0.15 is added and the sum stops at 1: 0.95 would become 1.1 and is cut to 1, while 0.3025
    // becomes 0.4525.
    EXPECT_DOUBLE_EQ(arrowOpacity({NamedColor::green, 2, 0.95, true, 7}), 1.0);
    EXPECT_NEAR(arrowOpacity({NamedColor::blue, 2.1, 0.8, true, 7}), 0.95, 1e-12);
    EXPECT_NEAR(arrowOpacity({Qt::gray, 2.6, 0.3025, true, 6.5}), 0.4525, 1e-12);
}

TEST(EdgeSeed, IsNeverNegativeAndSurvivesTheMostNegativeValue) {
    // As a signed number this is the most negative value, whose positive counterpart does not fit
    // in 64 bits. It has to give 0.
    constexpr std::uint64_t signBit = std::uint64_t{1} << 63;
    EXPECT_EQ(edgeSeedFromHashes(0, signBit), 0);
    EXPECT_EQ(edgeSeedFromHashes(0, 5), 5);
    // The first hash is multiplied by 31 before the second is added, so the direction of an edge
    // matters.
    EXPECT_EQ(edgeSeedFromHashes(1, 0), 31);
    EXPECT_EQ(edgeSeedFromHashes(0, ~std::uint64_t{0}), 1);  // -1 gives 1
    // The multiplication wraps instead of overflowing.
    EXPECT_GE(edgeSeedFromHashes(std::numeric_limits<std::uint64_t>::max() / 3, 12345), 0);
    // The same id must hash alike each time, or an edge would change its bend between calls.
    EXPECT_EQ(edgeIdHash("a.py:f:function"), edgeIdHash("a.py:f:function"));
    EXPECT_NE(edgeIdHash("a.py:f:function"), edgeIdHash("b.py:g:function"));
}

// Parity picks the side and the remainder by 3 the distance, 10 * (seed % 3 + 1). Seed 4 is even
// with remainder 1, so it moves the midpoint (50, 0) by 20 to (50, 20).
TEST(EdgeGeometry, ControlPointBowsBySeed) {
    const QPointF a(0, 0), b(100, 0);
    struct Case {
        std::int64_t seed;
        QPointF expected;
    };
    // Normal of a rightward edge is (0, 1): even seeds bow down, odd ones up, by 10, 20 or 30.
    for (const Case& c : {Case{0, {50, 10}}, Case{1, {50, -20}}, Case{2, {50, 30}}, Case{3, {50, -10}}, Case{4, {50, 20}}}) {
        const QPointF control = edgeControlPoint(a, b, c.seed);
        EXPECT_NEAR(control.x(), c.expected.x(), 1e-12) << c.seed;
        EXPECT_NEAR(control.y(), c.expected.y(), 1e-12) << c.seed;
    }
    // A symbol calling itself has no normal: the control point collapses onto its point.
    EXPECT_EQ(edgeControlPoint(QPointF(5, 5), QPointF(5, 5), 2), QPointF(5, 5));
}

TEST(EdgeGeometry, ArrowHeadPointsAlongTheCurveEnd) {
    // The tip comes first, then the point the curve arrives from, then the size. The two back
    // corners lie 10 behind the tip and 0.55 * 10 = 5.5 to either side.
    const auto head = arrowHead(QPointF(100, 0), QPointF(50, 0), 10);
    EXPECT_EQ(head[0], QPointF(100, 0));
    EXPECT_NEAR(head[1].x(), 90, 1e-12);
    EXPECT_NEAR(head[1].y(), 5.5, 1e-12);
    EXPECT_NEAR(head[2].x(), 90, 1e-12);
    EXPECT_NEAR(head[2].y(), -5.5, 1e-12);
    // Zero length: the direction is (0, 0), so the whole head collapses onto the tip.
    for (const QPointF& corner : arrowHead(QPointF(3, 3), QPointF(3, 3), 7))
        EXPECT_EQ(corner, QPointF(3, 3));
}

} // namespace
} // namespace lanternmoth
