/*
 * Checks where nodes are placed in the view. Without a selection the base layout is scaled to fit;
 * with one, the selected symbol goes to the centre and the others onto rings around it by level,
 * as callees, or on the outer ring. The helpers turn the list of points from `layoutPoints` into a
 * map by id, so that the tests can name nodes. The last tests cover the pan and zoom transform and
 * the tooltip position.
 */
#include "graph/GraphPlacement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace lanternmoth {
namespace {

// Leaves room for rounding in the sines and cosines, far below a visible distance.
constexpr double tolerance = 1e-9;

void expectNear(QPointF actual, QPointF expected) {
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

// The symbols have no calls: the placement is given levels and callees separately, so tests can
// combine them freely.
ProjectIR modelOf(std::initializer_list<std::string> ids) {
    ProjectIR model;
    for (const std::string& id : ids)
        model.symbols.emplace(id, Symbol{id, SymbolKind::function, {}, {}, {}});
    return model;
}

/// The laid-out point of each symbol that has one, by id.
using Placed = std::map<std::string, QPointF>;

Placed placed(const ProjectIR& model, const NodePositions& base, const std::optional<std::string>& selected,
              const ImpactLevels& levels, const std::set<std::string>& downstream, QSizeF size,
              double nodeRadius = 18) {
    // `layoutPoints` gets only the address of this and the other inputs, so it needs a name that
    // lives through the call.
    const SortedSymbols symbols = sortedSymbolsOf(model, base);
    const std::vector<QPointF> points = layoutPoints({&symbols, &selected, &levels, &downstream, size, nodeRadius});
    Placed result;
    // A point belongs to the id at the same index. The list is empty when nothing can be laid out,
    // and symbols without a point are left out of the map.
    for (std::size_t i = 0; i < points.size(); ++i)
        if (hasPoint(points[i]))
            result.emplace(symbols.ids[i], points[i]);
    return result;
}

/// A placement with a selection, levels and downstream ids over `model`.
struct Radial {
    ProjectIR model;
    NodePositions base;
    std::optional<std::string> selected;
    ImpactLevels levels;
    std::set<std::string> downstream;

    Placed layout(QSizeF size) const { return placed(model, base, selected, levels, downstream, size); }
};

// Gives each symbol the same base position. The rings don't use the coordinates, but without base
// positions nothing would be laid out.
Radial radialOver(ProjectIR model, std::string selected) {
    Radial radial{std::move(model), {}, std::move(selected), {}, {}};
    // Reads the ids from `radial.model`, since `model` has been moved from.
    for (const auto& entry : radial.model.symbols)
        radial.base.emplace(entry.first, QPointF());
    return radial;
}

TEST(GraphPlacement, NothingWithoutModelOrBasePositions) {
    const ProjectIR model = modelOf({"a"});
    const NodePositions empty;
    const std::optional<std::string> none;
    const ImpactLevels levels;
    const std::set<std::string> downstream;
    // A null model is allowed and gives no points.
    EXPECT_TRUE(layoutPoints({nullptr, &none, &levels, &downstream, QSizeF(800, 600)}).empty());
    EXPECT_TRUE(placed(model, empty, none, levels, downstream, QSizeF(800, 600)).empty());
    // A selection doesn't help: the base positions have to be there first.
    EXPECT_TRUE(placed(model, empty, std::string("a"), levels, downstream, QSizeF(800, 600)).empty());
}

TEST(GraphPlacement, WithoutSelectionTheLayoutBoundFitsTheViewRadiusIncluded) {
    // Nodes at the corners of the bound touch the view's edges along its smaller side.
    const ProjectIR model = modelOf({"a", "b", "c", "d"});
    // The layout reaches 0.62 from its centre, and that distance is scaled to half the smaller
    // side less the node radius. For 800 x 600 and radius 18 this is 300 - 18 = 282, so "a" lands
    // at (400 + 282, 300 - 282) = (682, 18). "d" gets no base position on purpose and must stay
    // out of the result.
    const NodePositions base{{"a", QPointF(0.62, -0.62)}, {"b", QPointF(0, 0)}, {"c", QPointF(-0.62, 0.31)}};
    const std::optional<std::string> none;
    const ImpactLevels levels;
    const std::set<std::string> downstream;
    const struct {
        QSizeF size;
        double radius;
        QPointF a, c;
    } cases[] = {
        {QSizeF(800, 600), 18, QPointF(682, 18), QPointF(118, 441)},
        {QSizeF(300, 900), 18, QPointF(282, 318), QPointF(18, 516)},
        {QSizeF(800, 600), 24.3, QPointF(675.7, 24.3), QPointF(124.3, 437.85)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size.width());
        const Placed laidOut = placed(model, base, none, levels, downstream, c.size, c.radius);
        ASSERT_EQ(laidOut.size(), 3u);
        expectNear(laidOut.at("a"), c.a);
        expectNear(laidOut.at("b"), QPointF(c.size.width() / 2, c.size.height() / 2));
        expectNear(laidOut.at("c"), c.c);
        EXPECT_FALSE(laidOut.contains("d"));
    }
    // A view too small for one node puts every node in its centre, never mirrored.
    const Placed tiny = placed(model, base, none, levels, downstream, QSizeF(30, 30));
    expectNear(tiny.at("a"), QPointF(15, 15));
}

TEST(GraphPlacement, RingRadiiFollowTheBaseRadiusAndTheirCaps) {
    struct Case {
        QSizeF size;
        double level1, level2, level3, downstream, others;
    };
    // In the small view the outer ring is 140, and the others are 0.35, 0.6, 0.85 and 0.48 of it,
    // such as 0.35 * 140 = 49. In the large view each ring has reached its own upper limit.
    const Case cases[] = {{QSizeF(300, 300), 49, 84, 119, 67.2, 140}, {QSizeF(2000, 1200), 160, 300, 440, 240, 520}};
    for (const Case& c : cases) {
        Radial radial = radialOver(modelOf({"sel", "l1", "l2", "l3", "down", "other"}), "sel");
        radial.levels = {{1, {"l1"}}, {2, {"l2"}}, {3, {"l3"}}};
        radial.downstream = {"down"};
        const Placed laidOut = radial.layout(c.size);
        const QPointF center(c.size.width() / 2, c.size.height() / 2);
        // A ring with a single id puts it at the ring's start angle. These angles differ from ring
        // to ring, so that nodes of neighbouring rings don't line up.
        const auto onRing = [&](double radius, double phase) {
            return center + QPointF(std::cos(phase), std::sin(phase)) * radius;
        };
        SCOPED_TRACE(c.size.width());
        expectNear(laidOut.at("sel"), center);
        expectNear(laidOut.at("l1"), onRing(c.level1, 0));
        expectNear(laidOut.at("l2"), onRing(c.level2, 0.35));
        expectNear(laidOut.at("l3"), onRing(c.level3, 0.7));
        expectNear(laidOut.at("down"), onRing(c.downstream, -0.25));
        expectNear(laidOut.at("other"), onRing(c.others, 0.15));
    }
}

TEST(GraphPlacement, RingsSpreadTheirIdsInAscendingOrderClockwise) {
    Radial radial = radialOver(modelOf({"sel", "a", "b", "c", "d", "e"}), "sel");
    // "b" is listed before "a" to show that the ids are sorted: "a" still gets the start angle and
    // "b" the opposite side.
    radial.levels = {{1, {"b", "a"}}, {2, {"c", "d", "e"}}};
    const Placed laidOut = radial.layout(QSizeF(2000, 1200));
    const QPointF center(1000, 600);
    expectNear(laidOut.at("a"), center + QPointF(160, 0));
    expectNear(laidOut.at("b"), center + QPointF(-160, 0));
    for (int i = 0; i < 3; ++i) {
        // Three ids are a third of a turn apart, starting at the ring's 0.35. Growing angles run
        // clockwise because y counts downwards.
        const double angle = 2 * M_PI / 3 * i + 0.35;
        expectNear(laidOut.at(std::string(1, static_cast<char>('c' + i))),
                   center + QPointF(std::cos(angle), std::sin(angle)) * 300);
    }
}

TEST(GraphPlacement, FirstPlacementWins) {
    // The selected symbol calls itself; "both" is a caller and a callee; "deep" is at level 4.
    Radial radial = radialOver(modelOf({"sel", "both", "deep", "x"}), "sel");
    // Only levels 1 to 3 have rings of their own, so level 4 falls through to the outer ring.
    radial.levels = {{1, {"both"}}, {4, {"deep"}}};
    radial.downstream = {"sel", "both"};
    const Placed laidOut = radial.layout(QSizeF(2000, 1200));
    const QPointF center(1000, 600);
    expectNear(laidOut.at("sel"), center);
    // At 160 on the ring of level 1, not at 240 on the callee ring: levels are placed before
    // callees.
    expectNear(laidOut.at("both"), center + QPointF(160, 0));
    // The outer ring holds "deep" and "x" in ascending order.
    expectNear(laidOut.at("deep"), center + QPointF(std::cos(0.15), std::sin(0.15)) * 520);
    // Second of two on the outer ring, so half a turn on from "deep".
    expectNear(laidOut.at("x"), center + QPointF(std::cos(M_PI + 0.15), std::sin(M_PI + 0.15)) * 520);
    EXPECT_EQ(laidOut.size(), 4u);
}

TEST(GraphPlacement, SelectedIdOutsideTheModelPutsEverySymbolOnTheOuterRing) {
    Radial radial = radialOver(modelOf({"a"}), "gone");
    // A level id the model lacks still takes its place on its ring.
    radial.levels = {{1, {"a", "0-gone"}}};
    const Placed laidOut = radial.layout(QSizeF(300, 300));
    // An id outside the model takes up a place but gives no point of its own.
    ASSERT_EQ(laidOut.size(), 1u);
    expectNear(laidOut.at("a"), QPointF(150, 150) + QPointF(std::cos(M_PI), std::sin(M_PI)) * 49);
    // With no levels left, "a" is just another symbol and stands alone on the outer ring, at its
    // start angle.
    radial.levels.clear();
    expectNear(radial.layout(QSizeF(300, 300)).at("a"), QPointF(150, 150) + QPointF(std::cos(0.15), std::sin(0.15)) * 140);
}

TEST(GraphPlacement, TransformPansBeforeZoomingAboutTheCentre) {
    const QPointF center(400, 300);
    const ViewTransform transform{center, QPointF(), QPointF(10, 0), 2.0};
    // The pan is added first and then zoomed: (50 + 10) * 2 = 120. Zooming first would give 50 * 2
    // + 10 = 110.
    expectNear(transform.toScreen(center + QPointF(50, 0)), center + QPointF(120, 0));
    const ViewTransform odd{center, QPointF(3, -4), QPointF(-17.5, 22), 0.3};
    // The two conversions must undo each other in either order, even with odd values and points
    // far outside the view.
    for (const QPointF p : {QPointF(0, 0), QPointF(123.4, -56.7), QPointF(1e4, 3)}) {
        expectNear(odd.toLaidOut(odd.toScreen(p)), p);
        expectNear(odd.toScreen(odd.toLaidOut(p)), p);
    }
}

TEST(GraphPlacement, TooltipStaysInsideTheView) {
    struct Case {
        QPointF anchor;
        double radius;
        QSizeF view;
        QPointF expected;
    };
    // The tooltip sits 62 above a node of radius 18 (300 - 62 = 238) and keeps its centre 140 from
    // the left and right edges. Near the top it stops at 34. Where the width can't hold both
    // margins the right one wins: 200 - 140 = 60. In a view only 40 high it moves up to 16, past
    // the usual top limit.
    const Case cases[] = {
        {QPointF(0, 300), 18, QSizeF(1000, 600), QPointF(140, 238)},
        {QPointF(1000, 300), 18, QSizeF(1000, 600), QPointF(860, 238)},
        {QPointF(500, 300), 18, QSizeF(200, 600), QPointF(60, 238)},
        {QPointF(500, 50), 18, QSizeF(1000, 600), QPointF(500, 34)},
        {QPointF(500, 300), 18, QSizeF(1000, 320), QPointF(500, 238)},
        {QPointF(500, 300), 18, QSizeF(1000, 40), QPointF(500, 16)},
    };
    for (const Case& c : cases)
        expectNear(tooltipPosition(c.anchor, c.radius, c.view), c.expected);
}

} // namespace
} // namespace lanternmoth
