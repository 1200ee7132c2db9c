/*
 * Moves a spring forward by evaluating its closed formula and tells when the motion is too small
 * to go on showing; the state returned by one call can be fed to the next.
 */
#include "graph/SpringAnimation.h"

#include <cmath>
#include <numbers>

namespace lanternmoth {

SpringState advanceSpring(const SpringState& state, const Spring& spring, double t) {
    // Underdamped oscillator: x(t) = e^(-a t) (x0 cos(wd t) + (v0 + a x0) / wd sin(wd t)).
    const double w = 2.0 * std::numbers::pi / spring.response;
    const double a = spring.dampingFraction * w;
    // The damping fraction has to stay below 1: at 1 this becomes 0 and is divided by below, and
    // above 1 the root is not a number.
    const double wd = w * std::sqrt(1.0 - spring.dampingFraction * spring.dampingFraction);
    const double decay = std::exp(-a * t);
    const double c = std::cos(wd * t);
    const double s = std::sin(wd * t);
    const QPointF x0 = state.offset;
    const QPointF v0 = state.velocity;
    return {decay * (x0 * c + (v0 + x0 * a) * (s / wd)), decay * (v0 * c - (v0 * a + x0 * (w * w)) * (s / wd))};
}

bool isSettled(const SpringState& state) {
    return std::hypot(state.offset.x(), state.offset.y()) < 0.1 &&
           std::hypot(state.velocity.x(), state.velocity.y()) < 1.0;
}

} // namespace lanternmoth
