/*
 * Flattens a project's symbols into parallel arrays in ascending id order, where one index names
 * the same symbol in each. laidOutSymbolsOf also computes the base positions, and positionsOf
 * turns the arrays back into a map.
 */
#include "SortedSymbols.h"

#include <algorithm>
#include <limits>

namespace lanternmoth {

std::optional<std::size_t> SortedSymbols::find(const std::string& id) const {
    // The binary search relies on ids being sorted. It yields the first id not less than the
    // wanted one, so equality still has to be tested.
    const auto it = std::lower_bound(ids.begin(), ids.end(), id);
    if (it == ids.end() || *it != id)
        return std::nullopt;
    return static_cast<std::size_t>(it - ids.begin());
}

SortedSymbols sortedSymbolsOf(const ProjectIR& model, const NodePositions& positions) {
    SortedSymbols sorted;
    // The map's keys are the ids that count, whatever a symbol's own field says.
    std::vector<const SymbolMap::value_type*> symbols;
    symbols.reserve(model.symbols.size());
    for (const auto& entry : model.symbols)
        symbols.push_back(&entry);
    // Pointers are sorted instead of copied entries; they stay valid because the model does not
    // change here.
    std::sort(symbols.begin(), symbols.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    sorted.ids.reserve(symbols.size());
    sorted.kinds.reserve(symbols.size());
    sorted.basePoints.reserve(symbols.size());
    // A symbol without a position gets NaN coordinates, not a gap, so that all three arrays keep
    // the same length.
    const double none = std::numeric_limits<double>::quiet_NaN();
    for (const auto* symbol : symbols) {
        sorted.ids.push_back(symbol->first);
        sorted.kinds.push_back(symbol->second.kind);
        const auto point = positions.find(symbol->first);
        sorted.basePoints.push_back(point == positions.end() ? QPointF(none, none) : point->second);
    }
    return sorted;
}

SortedSymbols laidOutSymbolsOf(const ProjectIR& model) {
    // A model exactly at the limit still gets the force layout.
    if (model.symbols.size() <= NodeLayout::forceLayoutLimit)
        return sortedSymbolsOf(model, NodeLayout::computeForceLayout(model));
    // Sorting without positions fills every point with NaN, and the loop then replaces each one.
    // The place on the circle follows from the id order.
    SortedSymbols sorted = sortedSymbolsOf(model, {});
    for (std::size_t i = 0; i < sorted.basePoints.size(); ++i)
        sorted.basePoints[i] = NodeLayout::circlePoint(i, sorted.basePoints.size());
    return sorted;
}

NodePositions positionsOf(const SortedSymbols& sorted) {
    NodePositions positions;
    positions.reserve(sorted.ids.size());
    for (std::size_t i = 0; i < sorted.ids.size(); ++i)
        if (hasPoint(sorted.basePoints[i]))
            positions.emplace(sorted.ids[i], sorted.basePoints[i]);
    return positions;
}

} // namespace lanternmoth
