#pragma once
// A uniform grid over the laid-out node points, so that a click or a hover looks at the few
// nodes near the pointer instead of every node.

#include <QPointF>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace lanternmoth {

class NodeHitGrid {
public:
    /// Indexes `points` (by their position in the list) in square cells of `cellSize`.
    void rebuild(const std::vector<QPointF>& points, double cellSize);
    /// The indices of every point within `reach` of `at` along both axes, and possibly a few
    /// more from the same cells; in no particular order.
    std::vector<int> candidates(QPointF at, double reach) const;

private:
    using CellKey = std::int64_t;
    CellKey key(std::int64_t column, std::int64_t row) const;
    std::int64_t cellOf(double coordinate) const;

    double cellSize_ = 1;
    std::unordered_map<CellKey, std::vector<int>> cells_;
};

} // namespace lanternmoth
