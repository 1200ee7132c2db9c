#include "Parsing/NestedNodes.h"

#include <algorithm>

namespace lanternmoth::ts {

void NestedNodes::add(TSNode node) {
    entries_.push_back(Entry{node, ts_node_start_byte(node), ts_node_end_byte(node), kNone});
}

void NestedNodes::nest() {
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return a.start != b.start ? a.start < b.start : a.end > b.end; });
    // The nodes that hold the current one, outermost first.
    std::vector<std::size_t> holding;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        while (!holding.empty() && entries_[holding.back()].end < entries_[i].end)
            holding.pop_back();
        entries_[i].parent = holding.empty() ? kNone : holding.back();
        holding.push_back(i);
    }
}

std::optional<std::size_t> NestedNodes::parent(std::size_t index) const {
    const std::size_t parent = entries_[index].parent;
    return parent == kNone ? std::nullopt : std::optional(parent);
}

std::optional<std::size_t> NestedNodes::innermostHolding(TSNode node) const {
    const std::uint32_t start = ts_node_start_byte(node);
    const std::uint32_t end = ts_node_end_byte(node);
    // The last node starting at or before `start` either holds the range or ended before it; in
    // the second case whatever holds the range holds that node too.
    auto after = std::upper_bound(entries_.begin(), entries_.end(), start,
                                  [](std::uint32_t offset, const Entry& entry) { return offset < entry.start; });
    std::size_t index = after == entries_.begin() ? kNone : std::size_t(after - entries_.begin()) - 1;
    while (index != kNone && entries_[index].end < end)
        index = entries_[index].parent;
    return index == kNone ? std::nullopt : std::optional(index);
}

} // namespace lanternmoth::ts
