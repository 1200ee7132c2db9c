/*
 * Points are binned into a hash map by floored cell coordinates, and a query gathers the bins that
 * its square touches, leaving the exact hit test to the caller. Both steps divide by the same
 * stored cell size, so moved points need a new rebuild.
 */
#include "graph/NodeHitGrid.h"

#include <algorithm>
#include <cmath>

namespace lanternmoth {

NodeHitGrid::CellKey NodeHitGrid::key(std::int64_t column, std::int64_t row) const {
    // The mask keeps a negative row from flipping the column's bits: column 1, row -1 gives
    // 0x1FFFFFFFF.
    return (column << 32) ^ (row & 0xFFFFFFFF);
}

std::int64_t NodeHitGrid::cellOf(double coordinate) const {
    // Far-off points share the outermost cells instead of overflowing the key.
    const double cell = std::floor(coordinate / cellSize_);
    return static_cast<std::int64_t>(std::clamp(cell, -1.0e9, 1.0e9));
}

void NodeHitGrid::rebuild(const std::vector<QPointF>& points, double cellSize) {
    // The floor keeps cellOf from dividing by zero.
    cellSize_ = std::max(cellSize, 1e-6);
    cells_.clear();
    for (std::size_t i = 0; i < points.size(); ++i)
        cells_[key(cellOf(points[i].x()), cellOf(points[i].y()))].push_back(static_cast<int>(i));
}

std::vector<int> NodeHitGrid::candidates(QPointF at, double reach) const {
    std::vector<int> found;
    const std::int64_t left = cellOf(at.x() - reach), right = cellOf(at.x() + reach);
    const std::int64_t top = cellOf(at.y() - reach), bottom = cellOf(at.y() + reach);
    if ((right - left + 1) * (bottom - top + 1) > 4096)
        return found;
    for (std::int64_t column = left; column <= right; ++column)
        for (std::int64_t row = top; row <= bottom; ++row)
            if (const auto it = cells_.find(key(column, row)); it != cells_.end())
                found.insert(found.end(), it->second.begin(), it->second.end());
    return found;
}

} // namespace lanternmoth
