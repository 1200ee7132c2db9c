#include "modeldata/SortedSymbols.h"

#include "support/ParallelFor.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>

namespace lanternmoth {

namespace {

/// Sorts in up to 8 parts on threads of their own and merges them pairwise, the merges of one
/// round on threads too: a large model has hundreds of thousands of ids, and the scan waits for
/// this before it can be shown. Each part has at least 50,000 elements.
template <typename T, typename Less>
void sortInParts(std::vector<T>& items, Less less) {
    constexpr std::size_t leastPart = 50'000, mostParts = 8;
    std::size_t parts = 1;
    while (parts < mostParts && items.size() >= 2 * parts * leastPart)
        parts *= 2;
    const auto bound = [&](std::size_t part) {
        return items.begin() + static_cast<std::ptrdiff_t>(items.size() * part / parts);
    };
    parallelFor(parts, parts, [&](std::size_t part) { std::sort(bound(part), bound(part + 1), less); });
    for (std::size_t width = 1; width < parts; width *= 2)
        parallelFor(parts / (2 * width), parts, [&](std::size_t pair) {
            const std::size_t first = 2 * width * pair;
            std::inplace_merge(bound(first), bound(first + width), bound(first + 2 * width), less);
        });
}

} // namespace

std::optional<std::size_t> SortedSymbols::find(const std::string& id) const {
    const auto it = std::lower_bound(ids.begin(), ids.end(), id);
    if (it == ids.end() || *it != id)
        return std::nullopt;
    return static_cast<std::size_t>(it - ids.begin());
}

SortedSymbols sortedSymbolsOf(const ProjectIR& model, const NodePositions& positions) {
    SortedSymbols sorted;
    // The map's keys are the ids that count, whatever a symbol's own field says.
    std::vector<std::pair<std::string_view, const Symbol*>> symbols;
    symbols.reserve(model.symbols.size());
    for (const auto& [id, symbol] : model.symbols)
        symbols.emplace_back(id, &symbol);
    sortInParts(symbols, [](const auto& a, const auto& b) { return a.first < b.first; });
    sorted.ids.reserve(symbols.size());
    sorted.kinds.reserve(symbols.size());
    sorted.basePoints.reserve(symbols.size());
    const double none = std::numeric_limits<double>::quiet_NaN();
    for (const auto& [id, symbol] : symbols) {
        sorted.ids.emplace_back(id);
        sorted.kinds.push_back(symbol->kind);
        const auto point = positions.empty() ? positions.end() : positions.find(std::string(id));
        sorted.basePoints.push_back(point == positions.end() ? QPointF(none, none) : point->second);
    }
    return sorted;
}

SortedSymbols laidOutSymbolsOf(const ProjectIR& model) {
    if (model.symbols.size() <= NodeLayout::forceLayoutLimit)
        return sortedSymbolsOf(model, NodeLayout::computeForceLayout(model));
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
