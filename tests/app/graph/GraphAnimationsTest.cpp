/*
 * Checks the timing of the selection pulse, the hover look and the tooltip. Time passes only
 * through `advance`, so the tests step it by hand and need no clock. Its result tells whether an
 * animation is still running, and the tests use it to see that everything comes to rest.
 */
#include "graph/GraphAnimations.h"

#include <gtest/gtest.h>

namespace lanternmoth {
namespace {

// Steps in hundredths of a second. The small margin keeps rounding in the sum of `t` from adding
// one step too many.
void run(GraphAnimations& animations, double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 0.01)
        animations.advance(0.01);
}

TEST(GraphAnimations, PulseStartsFullAndEasesOutWithinItsTime) {
    GraphAnimations animations;
    EXPECT_DOUBLE_EQ(animations.selectionPulse(), 0);
    animations.startPulse();
    EXPECT_DOUBLE_EQ(animations.selectionPulse(), 1);
    double previous = 1;
    // Covers 0.34 s, in which each step must still shrink the pulse; the 0.02 s step below then
    // carries it past its end.
    for (int i = 0; i < 34; ++i) {
        EXPECT_TRUE(animations.advance(0.01));
        EXPECT_LT(animations.selectionPulse(), previous);
        previous = animations.selectionPulse();
    }
    // Ease-out: most of the shrinking happens early.
    EXPECT_LT(previous, 0.01);
    animations.advance(0.02);
    EXPECT_DOUBLE_EQ(animations.selectionPulse(), 0);
    EXPECT_FALSE(animations.advance(0.01));
}

TEST(GraphAnimations, HoverLookAndEnlargementRunTheirOwnDurations) {
    GraphAnimations animations;
    // The result tells whether the hovered node changed, so repeating the same node reports false
    // and starts nothing anew.
    ASSERT_TRUE(animations.setHovered("a", {}));
    EXPECT_FALSE(animations.setHovered("a", {}));
    run(animations, 0.12);
    EXPECT_DOUBLE_EQ(animations.hoverLook("a").style, 1);
    // The style is complete after 0.12 s, but the enlargement needs up to 0.02 s more.
    EXPECT_LT(animations.hoverLook("a").scale, 1);
    run(animations, 0.02);
    EXPECT_DOUBLE_EQ(animations.hoverLook("a").scale, 1);
    EXPECT_FALSE(animations.advance(0.01));

    // Leaving fades back, and the node is forgotten once it is back.
    animations.setHovered(std::nullopt, {});
    run(animations, 0.07);
    EXPECT_GT(animations.hoverLook("a").scale, 0);
    EXPECT_EQ(animations.hoverAnimatedIds(), std::vector<std::string>{"a"});
    run(animations, 0.1);
    EXPECT_TRUE(animations.hoverAnimatedIds().empty());
}

TEST(GraphAnimations, TooltipFadesInThenMovesBetweenNodes) {
    GraphAnimations animations;
    animations.setHovered("a", QPointF(0, 0));
    EXPECT_DOUBLE_EQ(animations.tooltipOpacity(), 0);
    // With no earlier tooltip to travel from, the first one appears directly at its target.
    EXPECT_EQ(animations.tooltipCenter(QPointF(100, 50)), QPointF(100, 50));
    run(animations, 0.12);
    EXPECT_DOUBLE_EQ(animations.tooltipOpacity(), 1);

    // Straight onto another node: the tooltip stays visible and travels.
    animations.setHovered("b", QPointF(100, 50));
    EXPECT_EQ(animations.tooltipId(), "b");
    // The target is already (300, 50), but the move starts from the centre passed to `setHovered`.
    EXPECT_EQ(animations.tooltipCenter(QPointF(300, 50)), QPointF(100, 50));
    run(animations, 0.06);
    const QPointF halfway = animations.tooltipCenter(QPointF(300, 50));
    EXPECT_GT(halfway.x(), 150);
    EXPECT_LT(halfway.x(), 250);
    run(animations, 0.06);
    EXPECT_EQ(animations.tooltipCenter(QPointF(300, 50)), QPointF(300, 50));

    // Off every node: the last tooltip fades out where it is.
    animations.setHovered(std::nullopt, QPointF(300, 50));
    EXPECT_EQ(animations.tooltipId(), "b");
    run(animations, 0.12);
    EXPECT_DOUBLE_EQ(animations.tooltipOpacity(), 0);
}

} // namespace
} // namespace lanternmoth
