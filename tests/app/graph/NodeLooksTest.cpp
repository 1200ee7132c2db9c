#include "graph/GraphAnimations.h"
#include "graph/GraphOverlay.h"
#include "graph/GraphScene.h"
#include "graph/NodeLooks.h"
#include "widgets/AppStyle.h"

#include <gtest/gtest.h>

#include <map>

namespace lanternmoth {
namespace {

/// A scene of the nodes in `at` (laid out where the map says, the view's transform the
/// identity) with "sel" selected, "l1" on level 1 and "down" called by it.
struct Scene {
    explicit Scene(const std::map<std::string, QPointF>& at) {
        ProjectIR model;
        for (const auto& [id, point] : at)
            model.symbols.emplace(id, Symbol{id, SymbolKind::function, {}, {}, {}});
        auto symbols = std::make_shared<const SortedSymbols>(sortedSymbolsOf(model, {}));
        std::vector<QPointF> laidOut;
        for (const std::string& id : symbols->ids)
            laidOut.push_back(at.at(id));
        scene.show(sceneLayoutOf(nullptr, symbols, laidOut, transform), transform, false);
        looks.restyle({}, accent, secondary);
    }

    NodeInstance instance(const std::string& id, bool live) const { return looks.instance(*scene.indexOf(id), live); }
    std::optional<std::string> idAt(QPointF point) const {
        const auto index = looks.nodeAt(point, transform);
        return index ? std::optional(scene.id(*index)) : std::nullopt;
    }
    void hover(const std::string& id) {
        animations.setHovered(id, {});
        animations.advance(1.0);
    }

    const ViewTransform transform{QPointF(0, 0), {}, {}, 1};
    const QColor accent{0, 0, 255};
    const QColor secondary{100, 100, 100};
    std::optional<std::string> selected = "sel";
    ImpactLevels impactLevels{{1, {"l1"}}};
    LevelIndex levels{{"l1", 1}};
    std::set<std::string> downstream{"down"};
    GraphScene scene;
    GraphAnimations animations;
    NodeLooks looks{scene, animations, {&selected, &impactLevels, &levels, &downstream}};
};

TEST(NodeLooks, EachNodeTakesTheLookOfWhatPicksItOut) {
    Scene s({{"sel", {0, 0}}, {"l1", {100, 0}}, {"down", {200, 0}}, {"other", {300, 0}}, {"query", {400, 0}}});
    s.looks.restyle(QStringLiteral("QUE"), s.accent, s.secondary);
    const auto styleOf = [&](const std::string& id) {
        const std::optional<std::string> noHover;
        return nodeStyle(id, {&s.selected, &s.levels, &s.downstream, QStringLiteral("QUE"), &noHover, s.accent,
                              s.secondary});
    };
    struct Case {
        const char* id;
        NodeStyle look;
        double size;
        double selectedGlow;
    };
    const Case cases[] = {
        {"sel", {NamedColor::red, Qt::white, 4.0, 1}, 48, 1},
        {"l1", {NamedColor::orange, NamedColor::orange, 3.0, 1}, 36, 0},
        {"down", styleOf("down"), 36, 0},
        {"query", styleOf("query"), 36, 0},
        {"other", plainNodeStyle(true), 36, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const NodeInstance node = s.instance(c.id, false);
        EXPECT_EQ(node.fill, withOpacity(c.look.fill, c.look.opacity));
        EXPECT_EQ(node.stroke, withOpacity(c.look.stroke, c.look.opacity));
        EXPECT_EQ(node.lineWidth, c.look.lineWidth);
        EXPECT_EQ(node.size, c.size);
        EXPECT_EQ(node.selectedGlow, c.selectedGlow);
        EXPECT_EQ(node.center, s.scene.shown(*s.scene.indexOf(c.id)));
    }
    EXPECT_NE(styleOf("query"), plainNodeStyle(true));

    // Without the search text the hit goes back to the look of everything else.
    s.looks.restyle({}, s.accent, s.secondary);
    EXPECT_EQ(s.instance("query", false).fill, s.instance("other", false).fill);
}

TEST(NodeLooks, OnlyTheLiveNodeShowsTheHoverAndThePulse) {
    Scene s({{"sel", {0, 0}}, {"other", {300, 0}}});
    s.hover("other");
    s.animations.startPulse();
    const std::optional<std::string> hovered = "other";
    const NodeStyle hoverLook =
        nodeStyle("other", {&s.selected, &s.levels, &s.downstream, {}, &hovered, s.accent, s.secondary});

    const NodeInstance live = s.instance("other", true);
    EXPECT_DOUBLE_EQ(live.scale, 1.12);
    EXPECT_EQ(live.hoverGlow, 1);
    EXPECT_EQ(live.fill, withOpacity(hoverLook.fill, hoverLook.opacity));
    const NodeInstance still = s.instance("other", false);
    EXPECT_EQ(still.scale, 1);
    EXPECT_EQ(still.hoverGlow, 0);
    EXPECT_EQ(still.fill, withOpacity(plainNodeStyle(true).fill, plainNodeStyle(true).opacity));

    // The pulse starts 8 points larger and is left out of the layer's picture.
    EXPECT_DOUBLE_EQ(s.instance("sel", true).size, 56);
    EXPECT_EQ(s.instance("sel", false).size, 48);
}

TEST(NodeLooks, HitsTheTopmostShapeOrItsLabelAndNothingBeside) {
    Scene s({{"a", {100, 100}}, {"b", {100, 100}}, {"sel", {400, 100}}, {"c", {700, 100}}});
    // Both "a" and "b" hold the point; "b" comes later in id order and lies on top.
    EXPECT_EQ(s.idAt({117, 100}), "b");
    EXPECT_EQ(s.idAt({100, 83}), "b");
    EXPECT_EQ(s.idAt({119, 100}), std::nullopt);
    EXPECT_EQ(s.idAt({100, 119}), std::nullopt);
    EXPECT_EQ(s.idAt({423, 100}), "sel");
    EXPECT_EQ(s.idAt({550, 100}), std::nullopt);

    // The hover enlarges a node about its screen point, and the hit test follows it.
    EXPECT_EQ(s.idAt({719, 100}), std::nullopt);
    s.hover("c");
    EXPECT_EQ(s.idAt({719, 100}), "c");

    // Large nodes carry their label under the shape, which is lifted to make room: the label
    // takes the hit too, the room beside it does not.
    s.looks.setSizeFactor(1.35);
    const double size = 2 * 18 * 1.35;
    const QPointF shape(100, 100 - belowLabelLift());
    const QRectF label = belowLabelRect(shape, size);
    EXPECT_EQ(s.idAt(shape + QPointF(0, size / 2 - 1)), "b");
    EXPECT_EQ(s.idAt(label.center()), "b");
    EXPECT_EQ(s.idAt({label.right() + 2, label.center().y()}), std::nullopt);
    EXPECT_EQ(s.idAt({label.center().x(), label.bottom() + 2}), std::nullopt);
}

} // namespace
} // namespace lanternmoth
