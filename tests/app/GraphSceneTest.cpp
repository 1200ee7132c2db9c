/*
 * Checks how a scene turns visible ids, a model and laid-out positions into nodes, and how those
 * nodes move and are found. Each test calls rebuild first, then reads targets and shown positions,
 * which differ while a move is under way. Time passes only through advance, so the results don't
 * depend on a real clock.
 */
#include "GraphScene.h"

#include <gtest/gtest.h>

namespace lanternmoth {
namespace {

ProjectIR modelOf(const std::vector<std::string>& ids) {
    ProjectIR model;
    for (const std::string& id : ids)
        model.symbols.emplace(id, Symbol{id, SymbolKind::method, {}, {}, {}});
    return model;
}

// Steps in frames of 1/60 s, so 1.5 seconds is about 90 calls to advance.
void runFor(GraphScene& scene, double seconds) {
    for (double t = 0; t < seconds; t += 1.0 / 60)
        scene.advance(1.0 / 60);
}

// Here "b" has no position and "ghost" has no symbol, so both drop out; "a" comes before "c"
// although the layout lists "c" first.
TEST(GraphScene, KeepsLaidOutIdsOfTheModelInIdOrder) {
    const ProjectIR model = modelOf({"b", "a", "c"});
    const LaidOutPositions laidOut{{"c", QPointF(1, 1)}, {"a", QPointF(2, 2)}, {"ghost", QPointF(3, 3)}};
    GraphScene scene;
    scene.rebuild({"a", "b", "c", "ghost"}, model, laidOut, ViewTransform{QPointF(0, 0), {}, {}, 1}, false);
    ASSERT_EQ(scene.nodes().size(), 2u);
    EXPECT_EQ(scene.nodes()[0].id, "a");
    EXPECT_EQ(scene.nodes()[1].id, "c");
    EXPECT_EQ(scene.nodes()[0].kind, SymbolKind::method);
    EXPECT_FALSE(scene.indexOf("b"));
}

TEST(GraphScene, NodesGlideFromWhereTheyAreShown) {
    const ProjectIR model = modelOf({"a", "b"});
    const ViewTransform transform{QPointF(100, 100), {}, {}, 1};
    GraphScene scene;
    scene.rebuild({"a"}, model, {{"a", QPointF(0, 0)}}, transform, true);
    EXPECT_EQ(scene.shown(0), QPointF(0, 0));
    EXPECT_FALSE(scene.nodesGliding());

    scene.rebuild({"a", "b"}, model, {{"a", QPointF(200, 0)}, {"b", QPointF(5, 5)}}, transform, true);
    // The known node starts where it was; the new one appears at its target.
    EXPECT_EQ(scene.shown(0), QPointF(0, 0));
    EXPECT_EQ(scene.shown(1), QPointF(5, 5));
    EXPECT_TRUE(scene.nodesGliding());
    runFor(scene, 1.5);
    EXPECT_FALSE(scene.nodesGliding());
    EXPECT_EQ(scene.shown(0), QPointF(200, 0));
}

TEST(GraphScene, APanMovesTargetsAtOnceAndNodesTogether) {
    const ProjectIR model = modelOf({"a", "b"});
    GraphScene scene;
    const ViewTransform transform{QPointF(0, 0), {}, {}, 1};
    scene.rebuild({"a", "b"}, model, {{"a", QPointF(0, 0)}, {"b", QPointF(50, 0)}}, transform, false);
    // A pan is not a glide: the target jumps by 40 while the shown position waits for advance, and
    // nodesGliding stays false.
    scene.panBy(QPointF(40, 0));
    EXPECT_EQ(scene.nodes()[0].target, QPointF(40, 0));
    EXPECT_EQ(scene.shown(0), QPointF(0, 0));
    EXPECT_FALSE(scene.nodesGliding());
    EXPECT_TRUE(scene.advance(0.05));
    // Part-way through the pan the gap must still be the laid-out 50, which shows that both nodes
    // shift by the same amount.
    EXPECT_DOUBLE_EQ(scene.shown(1).x() - scene.shown(0).x(), 50.0);
    runFor(scene, 1.5);
    EXPECT_EQ(scene.shown(1), QPointF(90, 0));
}

TEST(GraphScene, NearFindsNodesAroundAPointAtAnyZoom) {
    std::vector<std::string> ids;
    LaidOutPositions laidOut;
    for (int i = 0; i < 100; ++i) {
        // Starting at 100 keeps every number at three digits, so id order matches numeric order
        // and scene index i is node i.
        ids.push_back("n" + std::to_string(100 + i));
        laidOut.emplace(ids.back(), QPointF(i * 30.0, 0));
    }
    const ProjectIR model = modelOf(ids);
    for (double zoom : {0.3, 1.0, 3.0}) {
        GraphScene scene;
        const ViewTransform transform{QPointF(500, 0), {}, QPointF(10, 0), zoom};
        scene.rebuild(ids, model, laidOut, transform, false);
        // Node 20 lies at 20 * 30 = 600, exactly on the query point, so the result can't be empty
        // at any zoom.
        const QPointF at = transform.toScreen(QPointF(600, 0));
        const std::vector<int> found = scene.near(at, 20, transform);
        std::vector<int> expected;
        // A plain scan over all nodes gives the expected answer; comparing x is enough because
        // every node and the query point share y = 0.
        for (int i = 0; i < 100; ++i)
            if (std::abs(transform.toScreen(laidOut.at(ids[static_cast<std::size_t>(i)])).x() - at.x()) <= 20)
                expected.push_back(i);
        EXPECT_EQ(found, expected) << zoom;
        EXPECT_FALSE(found.empty());
    }
}

} // namespace
} // namespace lanternmoth
