/*
 * Feeds small hand-made models to a GraphScene and reads back where its nodes are and where they
 * are heading. Ids become sorted symbols with a parallel list of points, sceneLayoutOf matches
 * them to a set of earlier symbols, and show applies the result under a view transform. A node's
 * target is the screen point it belongs at; its shown point may lag behind while it moves. Time is
 * stepped by explicit advance calls, so a test can look at a motion before, during and after it.
 */
#include "graph/GraphScene.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

namespace lanternmoth {
namespace {

/// Symbols `ids` (ascending) with the points `at` gives them, NaN for none.
struct Fixture {
    std::shared_ptr<const SortedSymbols> symbols;
    // Runs parallel to symbols->ids: laidOut[i] belongs to ids[i] in sorted order, whatever order
    // the test listed the ids in.
    std::vector<QPointF> laidOut;
};

Fixture fixtureOf(const std::vector<std::string>& ids, const std::map<std::string, QPointF>& at) {
    ProjectIR model;
    for (const std::string& id : ids)
        model.symbols.emplace(id, Symbol{id, SymbolKind::method, {}, {}, {}});
    Fixture fixture{std::make_shared<const SortedSymbols>(sortedSymbolsOf(model, {})), {}};
    const double none = std::numeric_limits<double>::quiet_NaN();
    // Walking the sorted ids instead of the argument keeps point and symbol aligned: {"b", "a",
    // "c"} yields the points of a, b and c.
    for (const std::string& id : fixture.symbols->ids)
        fixture.laidOut.push_back(at.contains(id) ? at.at(id) : QPointF(none, none));
    return fixture;
}

void show(GraphScene& scene, std::shared_ptr<const SortedSymbols> symbols, const std::vector<QPointF>& laidOut,
          const ViewTransform& transform, bool animate) {
    // Passing scene.symbols() matches the new layout to what the scene holds right now, which is
    // what lets known nodes glide. Tests that need a stale match or none call sceneLayoutOf
    // themselves.
    scene.show(sceneLayoutOf(nullptr, symbols, laidOut, transform, scene.symbols()), transform, animate);
}

// Steps in sixtieths of a second, as frames would. Rounding in the running sum can add one more
// step, so use it to wait a motion out, not to hit an exact moment.
void runFor(GraphScene& scene, double seconds) {
    for (double t = 0; t < seconds; t += 1.0 / 60)
        scene.advance(1.0 / 60);
}

TEST(GraphScene, KeepsLaidOutIdsOfTheModelInIdOrder) {
    const Fixture f = fixtureOf({"b", "a", "c"}, {{"c", QPointF(1, 1)}, {"a", QPointF(2, 2)}});
    GraphScene scene;
    show(scene, f.symbols, f.laidOut, ViewTransform{QPointF(0, 0), {}, {}, 1}, false);
    ASSERT_EQ(scene.nodes().size(), 2u);
    EXPECT_EQ(scene.id(0), "a");
    EXPECT_EQ(scene.id(1), "c");
    EXPECT_EQ(scene.kind(0), SymbolKind::method);
    // Scene indexes count only the nodes with a point: "c" is third among the sorted symbols but
    // second here, because "b" was left out.
    EXPECT_EQ(scene.indexOf("c"), 1);
    EXPECT_FALSE(scene.indexOf("b"));
    EXPECT_FALSE(scene.indexOf("ghost"));
}

TEST(GraphScene, NodesGlideFromWhereTheyAreShown) {
    const ViewTransform transform{QPointF(100, 100), {}, {}, 1};
    GraphScene scene;
    const Fixture first = fixtureOf({"a"}, {{"a", QPointF(0, 0)}});
    show(scene, first.symbols, first.laidOut, transform, true);
    // With nothing shown before there is nowhere to glide from, so the node stands at its target
    // even though animate is true.
    EXPECT_EQ(scene.shown(0), QPointF(0, 0));
    EXPECT_FALSE(scene.nodesGliding());

    // Another model: its nodes are matched to the shown ones by id.
    const Fixture second = fixtureOf({"a", "b"}, {{"a", QPointF(200, 0)}, {"b", QPointF(5, 5)}});
    show(scene, second.symbols, second.laidOut, transform, true);
    // The known node starts where it was; the new one appears at its target.
    EXPECT_EQ(scene.shown(0), QPointF(0, 0));
    EXPECT_EQ(scene.shown(1), QPointF(5, 5));
    EXPECT_TRUE(scene.nodesGliding());
    runFor(scene, 1.5);
    EXPECT_FALSE(scene.nodesGliding());
    EXPECT_EQ(scene.shown(0), QPointF(200, 0));

    // The same model in a new arrangement.
    show(scene, second.symbols, {QPointF(0, 0), QPointF(5, 5)}, transform, true);
    EXPECT_EQ(scene.shown(0), QPointF(200, 0));
    EXPECT_EQ(scene.shown(1), QPointF(5, 5));
    runFor(scene, 1.5);
    EXPECT_EQ(scene.shown(0), QPointF(0, 0));
}

TEST(GraphScene, ALayoutIsShownUnderTheTransformOfTheMomentItIsShown) {
    const Fixture f = fixtureOf({"a", "b"}, {{"a", QPointF(0, 0)}, {"b", QPointF(50, 0)}});
    const ViewTransform asked{QPointF(100, 100), {}, {}, 1};
    const ViewTransform shown{QPointF(100, 100), {}, QPointF(40, 0), 1.1};
    for (const bool animate : {false, true}) {
        GraphScene scene;
        // The layout is prepared under one transform and shown under another, as when the view
        // moves in between. Targets must follow the second one.
        scene.show(sceneLayoutOf(nullptr, f.symbols, f.laidOut, asked), shown, animate);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(scene.nodes()[static_cast<std::size_t>(i)].target,
                      shown.toScreen(f.laidOut[static_cast<std::size_t>(i)])) << animate;
            EXPECT_EQ(scene.shown(i), scene.nodes()[static_cast<std::size_t>(i)].target) << animate;
        }
    }
}

TEST(GraphScene, ALayoutMatchedToAnotherPictureGlidesFromNothing) {
    const Fixture shownFirst = fixtureOf({"a"}, {{"a", QPointF(0, 0)}});
    const Fixture other = fixtureOf({"a"}, {{"a", QPointF(0, 0)}});
    const Fixture next = fixtureOf({"a"}, {{"a", QPointF(200, 0)}});
    const ViewTransform transform{QPointF(0, 0), {}, {}, 1};
    GraphScene scene;
    show(scene, shownFirst.symbols, shownFirst.laidOut, transform, false);
    // `other` equals the symbols on display in content but is a separate object. A match made
    // against it does not count, so "a" jumps to 200 instead of gliding there from 0.
    scene.show(sceneLayoutOf(nullptr, next.symbols, next.laidOut, transform, other.symbols), transform, true);
    EXPECT_EQ(scene.shown(0), QPointF(200, 0));
    EXPECT_FALSE(scene.nodesGliding());
}

TEST(GraphScene, APanMovesTargetsAtOnceAndNodesTogether) {
    const Fixture f = fixtureOf({"a", "b"}, {{"a", QPointF(0, 0)}, {"b", QPointF(50, 0)}});
    GraphScene scene;
    const ViewTransform transform{QPointF(0, 0), {}, {}, 1};
    show(scene, f.symbols, f.laidOut, transform, false);
    scene.panBy(QPointF(40, 0));
    EXPECT_EQ(scene.nodes()[0].target, QPointF(40, 0));
    EXPECT_EQ(scene.shown(0), QPointF(0, 0));
    // A pan still catching up is not a node glide; only advance reports that something is moving.
    EXPECT_FALSE(scene.nodesGliding());
    EXPECT_TRUE(scene.advance(0.05));
    // The lag of a pan is common to the nodes, so their distance stays 50 at every moment of it.
    EXPECT_DOUBLE_EQ(scene.shown(1).x() - scene.shown(0).x(), 50.0);
    runFor(scene, 1.5);
    EXPECT_EQ(scene.shown(1), QPointF(90, 0));
}

TEST(GraphScene, NearFindsNodesAroundAPointAtAnyZoom) {
    std::vector<std::string> ids;
    std::map<std::string, QPointF> at;
    for (int i = 0; i < 100; ++i) {
        // Starting at 100 gives each id three digits, so string order equals number order and loop
        // index i is also the scene index.
        ids.push_back("n" + std::to_string(100 + i));
        at.emplace(ids.back(), QPointF(i * 30.0, 0));
    }
    const Fixture f = fixtureOf(ids, at);
    for (double zoom : {0.3, 1.0, 3.0}) {
        GraphScene scene;
        const ViewTransform transform{QPointF(500, 0), {}, QPointF(10, 0), zoom};
        show(scene, f.symbols, f.laidOut, transform, false);
        const QPointF point = transform.toScreen(QPointF(600, 0));
        // The radius is in screen points. At zoom 0.3 the nodes stand 9 apart, so 20 reaches two
        // on either side, 18 to 22; at zoom 3 they stand 90 apart and only node 20 is found.
        const std::vector<int> found = scene.near(point, 20, transform);
        std::vector<int> expected;
        for (int i = 0; i < 100; ++i)
            if (std::abs(transform.toScreen(at.at(ids[static_cast<std::size_t>(i)])).x() - point.x()) <= 20)
                expected.push_back(i);
        EXPECT_EQ(found, expected) << zoom;
        EXPECT_FALSE(found.empty());
    }
}

} // namespace
} // namespace lanternmoth
