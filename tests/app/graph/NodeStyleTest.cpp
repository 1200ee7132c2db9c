/*
 * Checks how a graph node looks: its colours and line width, its size and label, and its outline.
 * A style comes from the first rule that fits the node's id among selection, impact level,
 * downstream set, search text and hover, which the fixture holds. Size runs along a chain instead:
 * the setting's text gives a factor, the factor a radius, and the diameter decides where the label
 * goes.
 */
#include "widgets/AppStyle.h"
#include "graph/NodeStyle.h"

#include <QPolygonF>

#include <gtest/gtest.h>

namespace lanternmoth {
namespace {

struct Fixture {
    std::optional<std::string> selected = "sel";
    LevelIndex levels{{"l1", 1}, {"l2", 2}, {"l3", 3}, {"l4", 4}};
    std::set<std::string> downstream{"down", "l1"};
    std::optional<std::string> hovered = "hov";
    QColor accent{0, 0, 255};
    QColor secondary{100, 100, 100};

    NodeStyle style(const std::string& id, const QString& query = {}) const {
        return nodeStyle(id, {&selected, &levels, &downstream, query, &hovered, accent, secondary});
    }
};

// Scales the colour's own alpha instead of replacing it: an opaque colour at 0.5 ends at 0.5, one
// already at 0.5 ends at 0.25.
QColor at(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

TEST(NodeStyle, FirstMatchingRowWins) {
    const Fixture f;
    struct Case {
        const char* id;
        NodeStyle expected;
    };
    const Case cases[] = {
        {"sel", {NamedColor::red, Qt::white, 4.0, 1}},
        {"l3", {NamedColor::green, NamedColor::green, 1.8, 1}},
        {"l2", {NamedColor::yellow, NamedColor::yellow, 2.2, 1}},
        {"l1", {NamedColor::orange, NamedColor::orange, 3.0, 1}},  // a level beats downstream
        {"down", {at(NamedColor::blue, 0.5), NamedColor::blue, 1.5, 0.65}},
        {"l4-hit", {at(f.accent, 0.25), f.accent, 2.5, 1}},
        {"hov", {at(f.secondary, 0.15), f.secondary, 2.0, 1}},
        {"other", {NamedColor::gray, NamedColor::gray, 1.0, 0.15}},
    };
    // The search text is active for every row, but only "l4-hit" contains it. That id is not a key
    // of the levels, so the search row decides its look.
    for (const Case& c : cases)
        EXPECT_EQ(f.style(c.id, QStringLiteral("HIT")), c.expected) << c.id;
    // Level 4 has no colour of its own and falls through to the rows below.
    EXPECT_EQ(f.style("l4"), f.style("other"));
}

TEST(NodeStyle, UnrelatedNodesStayOpaqueWithoutSelection) {
    Fixture f;
    f.selected.reset();
    // The same node has opacity 0.15 while something is selected; dimming needs a selection to set
    // it off against.
    EXPECT_DOUBLE_EQ(f.style("other").opacity, 1.0);
}

TEST(NodeStyle, SearchHitsIgnoreCaseAndNeedText) {
    EXPECT_TRUE(isSearchHit("src/Foo.ts:fooBar:function", QStringLiteral("Foo")));
    EXPECT_TRUE(isSearchHit("a.py:foo:function", QStringLiteral("FOO")));
    EXPECT_FALSE(isSearchHit("a.py:foo:function", QString()));
    EXPECT_FALSE(isSearchHit("a.py:foo:function", QStringLiteral("bar")));
}

TEST(NodeSize, DiametersAndLabelsBySetting) {
    struct Case {
        const char* setting;
        double plain, selected;
        NodeLabel plainLabel;
    };
    const std::optional<std::string> selected = "s";
    // Diameters are 36, or 48 when selected, times the factor: 0.9 for small, 1.35 for large. An
    // unknown setting such as "huge" counts as medium, factor 1.
    for (const Case& c : {Case{"small", 32.4, 43.2, NodeLabel::none}, Case{"medium", 36, 48, NodeLabel::none},
                          Case{"large", 48.6, 64.8, NodeLabel::below}, Case{"huge", 36, 48, NodeLabel::none}}) {
        SCOPED_TRACE(c.setting);
        const double factor = nodeSizeFactor(QString::fromLatin1(c.setting));
        EXPECT_NEAR(2 * nodeRadius("x", selected, factor), c.plain, 1e-12);
        EXPECT_NEAR(2 * nodeRadius("s", selected, factor), c.selected, 1e-12);
        EXPECT_EQ(nodeLabelPlacement(false, c.plain), c.plainLabel);
        EXPECT_EQ(nodeLabelPlacement(true, c.selected), NodeLabel::inside);
    }
}

// Both limits belong to the larger class: 38 already gets a label below and 54 one inside. A
// selected node has its label inside at any size tried here.
TEST(NodeSize, LabelPlacementAndWidths) {
    EXPECT_EQ(nodeLabelPlacement(false, 37.9), NodeLabel::none);
    EXPECT_EQ(nodeLabelPlacement(false, 38), NodeLabel::below);
    EXPECT_EQ(nodeLabelPlacement(false, 53.9), NodeLabel::below);
    EXPECT_EQ(nodeLabelPlacement(false, 54), NodeLabel::inside);
    EXPECT_EQ(nodeLabelPlacement(true, 10), NodeLabel::inside);
    EXPECT_NEAR(insideLabelWidth(43.2), 33.2, 1e-12);
    EXPECT_NEAR(insideLabelWidth(64.8), 54.8, 1e-12);
    // The inside width is the diameter less 10 but at least 28, so 30 gives 28 and not 20.
    EXPECT_DOUBLE_EQ(insideLabelWidth(30), 28);
    EXPECT_DOUBLE_EQ(belowLabelWidth(40), 120);
    EXPECT_DOUBLE_EQ(belowLabelWidth(48.6), 140);
}

TEST(NodeShape, OutlinesOfTheFourKinds) {
    const QRectF frame(0, 0, 36, 36);
    // On a QPolygonF, contains looks for a point among the vertices, not within the area, so these
    // checks pin the corners themselves.
    const QPolygonF diamond = nodePath(SymbolKind::method, frame).toFillPolygon();
    for (const QPointF corner : {QPointF(18, 0), QPointF(36, 18), QPointF(18, 36), QPointF(0, 18)})
        EXPECT_TRUE(diamond.contains(corner)) << corner.x() << "," << corner.y();
    // Inside the frame but outside the diamond: 14 from the centre along both axes makes 28, and
    // the edge lies at 18.
    EXPECT_FALSE(nodePath(SymbolKind::method, frame).contains(QPointF(4, 4)));

    const QPolygonF hexagon = nodePath(SymbolKind::classType, frame).toFillPolygon();
    for (const QPointF corner : {QPointF(9, 0), QPointF(27, 0), QPointF(36, 18), QPointF(27, 36), QPointF(9, 36),
                                 QPointF(0, 18)})
        EXPECT_TRUE(hexagon.contains(corner)) << corner.x() << "," << corner.y();

    // Corner radius 7.92: the arc's centre is 7.92 from both edges.
    const QPainterPath component = nodePath(SymbolKind::component, frame);
    // Where the rounded corner crosses the diagonal, about 2.32 from each edge. The two probes sit
    // 0.3 on either side of it.
    const double inset = 7.92 - 7.92 / std::sqrt(2.0);
    EXPECT_FALSE(component.contains(QPointF(inset - 0.3, inset - 0.3)));
    EXPECT_TRUE(component.contains(QPointF(inset + 0.3, inset + 0.3)));

    const QPainterPath circle = nodePath(SymbolKind::function, frame);
    // The centre is (18, 18) and the radius 18: this point is about 21.2 away, the next one 17.5.
    EXPECT_FALSE(circle.contains(QPointF(3, 3)));
    EXPECT_TRUE(circle.contains(QPointF(18, 0.5)));
}

} // namespace
} // namespace lanternmoth
