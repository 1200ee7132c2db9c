#pragma once
// The normalised node layout computed once per scan: a small force-directed simulation up to
// 400 symbols, a circle beyond. Deterministic: the same model always gives the same points.

#include "ImpactGraph.h"

#include <QPointF>

#include <string>
#include <unordered_map>
#include <vector>

namespace lanternmoth {

/// Symbol id to a point in a plane centred on 0 (each coordinate within -0.62 to 0.62).
using NodePositions = std::unordered_map<std::string, QPointF>;

namespace NodeLayout {

inline constexpr std::size_t forceLayoutLimit = 400;
inline constexpr double circleRadius = 0.45;
inline constexpr double bound = 0.62;

/// The place of the `i`-th of `n` ids on the circle.
QPointF circlePoint(std::size_t i, std::size_t n);
/// The ids on a circle of radius 0.45 in the given order, the first at (0.45, 0).
NodePositions computeCircleLayout(const std::vector<std::string>& ids);
NodePositions computeForceLayout(const ProjectIR& model);

} // namespace NodeLayout
} // namespace lanternmoth
