/*
 * Checks the spring that moves graph nodes against its closed formula, against different frame
 * lengths, and for how soon a long glide comes to rest. A state holds the offset from the target
 * and the velocity, so a finished motion has both near zero.
 */
#include "graph/SpringAnimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace lanternmoth {
namespace {

TEST(SpringAnimation, StepResponseIsTheDampedSpringOfResponseAndDamping) {
    for (const Spring spring : {Spring{0.42, 0.78}, Spring{0.35, 0.9}}) {
        // The response is the period of the undamped spring in seconds. The formula below holds
        // for damping under 1, where wd is real and not zero.
        const double w = 2 * std::numbers::pi / spring.response;
        const double z = spring.dampingFraction;
        const double wd = w * std::sqrt(1 - z * z);
        for (double t : {0.0, 0.05, 0.1, 0.2, 0.4, 0.8}) {
            const double expected = 1 - std::exp(-z * w * t) * (std::cos(wd * t) + z * w / wd * std::sin(wd * t));
            // A step from rest: the shown point starts one unit short of the new target.
            const double covered = 1 + advanceSpring({QPointF(-1, 0), QPointF()}, spring, t).offset.x();
            EXPECT_NEAR(covered, expected, 1e-12) << t;
        }
    }
}

TEST(SpringAnimation, FrameLengthDoesNotChangeTheMotion) {
    const SpringState start{QPointF(-120, 40), QPointF(300, 0)};
    const SpringState once = advanceSpring(start, nodeGlideSpring, 0.3);
    SpringState stepped = start;
    // Eighteen steps of 1/60 s cover the same 0.3 s. Plain numerical integration would drift with
    // the step size; advancing by the exact solution does not.
    for (int i = 0; i < 18; ++i)
        stepped = advanceSpring(stepped, nodeGlideSpring, 0.3 / 18);
    EXPECT_NEAR(stepped.offset.x(), once.offset.x(), 1e-9);
    EXPECT_NEAR(stepped.offset.y(), once.offset.y(), 1e-9);
    EXPECT_NEAR(stepped.velocity.x(), once.velocity.x(), 1e-7);
}

TEST(SpringAnimation, GlideSettlesWithLittleOvershoot) {
    SpringState state{QPointF(-500, 0), QPointF()};
    double largestOvershoot = 0;
    double seconds = 0;
    // The five-second cap ends the loop even if the spring never settles.
    while (!isSettled(state) && seconds < 5) {
        state = advanceSpring(state, nodeGlideSpring, 1.0 / 60);
        largestOvershoot = std::max(largestOvershoot, state.offset.x());
        seconds += 1.0 / 60;
    }
    EXPECT_TRUE(isSettled(state));
    EXPECT_LT(seconds, 1.5);
    // Damping 0.78 overshoots by about 2 %.
    EXPECT_GT(largestOvershoot, 5);
    // Two percent of the 500 travelled is 10, which the two bounds enclose.
    EXPECT_LT(largestOvershoot, 15);
}

} // namespace
} // namespace lanternmoth
