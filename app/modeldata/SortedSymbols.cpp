/*
 * Turns a model into parallel lists sorted by id, where one index addresses the id, kind and point
 * of the same symbol. Large inputs are sorted in parts on several threads. The layout is either
 * passed in as a map or, for a large model, written straight into the sorted list, and it can be
 * turned back into a map afterwards.
 */
#include "modeldata/SortedSymbols.h"

#include "support/ParallelFor.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>

namespace lanternmoth {

namespace {

/// Sorts in up to 2^`splits` parts on threads of its own and merges them: a large model has
/// hundreds of thousands of ids, and the scan waits for this before it can be shown.
template <typename Iterator, typename Less>
void sortInParts(Iterator first, Iterator last, Less less, int splits = 3) {
    constexpr std::ptrdiff_t leastPart = 50'000;
    const std::ptrdiff_t size = last - first;
    // Splitting goes on only while both halves keep at least 50,000 elements. A range of 250,000
    // is halved to 125,000 and again to 62,500, which is sorted directly, giving four parts.
    if (splits == 0 || size < 2 * leastPart) {
        std::sort(first, last, less);
        return;
    }
    const Iterator middle = first + size / 2;
    parallelFor(2, 2, [&](std::size_t half) {
        if (half == 0)
            sortInParts(first, middle, less, splits - 1);
        else
            sortInParts(middle, last, less, splits - 1);
    });
    // The merge needs both halves sorted, so it relies on parallelFor returning only when both
    // calls are done.
    std::inplace_merge(first, middle, last, less);
}

} // namespace

std::optional<std::size_t> SortedSymbols::find(const std::string& id) const {
    const auto it = std::lower_bound(ids.begin(), ids.end(), id);
    // The search gives the first id not less than the wanted one, which for an absent id is its
    // successor or the end. It depends on `ids` staying in ascending order.
    if (it == ids.end() || *it != id)
        return std::nullopt;
    return static_cast<std::size_t>(it - ids.begin());
}

SortedSymbols sortedSymbolsOf(const ProjectIR& model, const NodePositions& positions) {
    SortedSymbols sorted;
    // The map's keys are the ids that count, whatever a symbol's own field says.
    std::vector<std::pair<std::string_view, const Symbol*>> symbols;
    // The pairs borrow the key text and the symbol from the model, so sorting moves small values
    // instead of strings. The model must not change until the lists are filled.
    symbols.reserve(model.symbols.size());
    for (const auto& [id, symbol] : model.symbols)
        symbols.emplace_back(id, &symbol);
    sortInParts(symbols.begin(), symbols.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    sorted.ids.reserve(symbols.size());
    sorted.kinds.reserve(symbols.size());
    sorted.basePoints.reserve(symbols.size());
    const double none = std::numeric_limits<double>::quiet_NaN();
    for (const auto& [id, symbol] : symbols) {
        sorted.ids.emplace_back(id);
        sorted.kinds.push_back(symbol->kind);
        // With no positions at all, the lookup and the temporary string it needs are skipped for
        // every id.
        const auto point = positions.empty() ? positions.end() : positions.find(std::string(id));
        sorted.basePoints.push_back(point == positions.end() ? QPointF(none, none) : point->second);
    }
    return sorted;
}

SortedSymbols laidOutSymbolsOf(const ProjectIR& model) {
    if (model.symbols.size() <= NodeLayout::forceLayoutLimit)
        return sortedSymbolsOf(model, NodeLayout::computeForceLayout(model));
    SortedSymbols sorted = sortedSymbolsOf(model, {});
    // The ids are already ascending, so index i gets the same point that computeCircleLayout would
    // give that id.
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
