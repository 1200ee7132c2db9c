#pragma once
// A damped spring described by its response (the period of the undamped oscillation) and its
// damping fraction, as the graph's node glides use it. The state is the displacement from the
// target and its velocity, so a new target keeps the shown point and the motion in progress.

#include <QPointF>

namespace lanternmoth {

struct Spring {
    double response = 0.42;
    /// Below 1: the spring overshoots a little and settles.
    double dampingFraction = 0.78;
};

/// The glide of a node to a new screen point.
inline constexpr Spring nodeGlideSpring{0.42, 0.78};

struct SpringState {
    /// The shown point minus the target.
    QPointF offset;
    QPointF velocity;

    bool operator==(const SpringState&) const = default;
};

/// The state `seconds` later, solved exactly (no step error however long the frame).
SpringState advanceSpring(const SpringState& state, const Spring& spring, double seconds);
/// Close enough to the target to stop animating: under a tenth of a point and moving slower
/// than one point per second.
bool isSettled(const SpringState& state);

} // namespace lanternmoth
