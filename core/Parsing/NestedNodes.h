#pragma once
// Nodes of one syntax tree, as a query captured them, nested by their byte ranges: in a syntax
// tree a node's range lies within its parent's and siblings' ranges do not overlap, so the
// captured nodes whose ranges hold a node are exactly the captured nodes above it. A plugin
// learns in this way what encloses what from its own query matches, without a second walk over
// every node of the tree.

#include <tree_sitter/api.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace lanternmoth::ts {

class NestedNodes {
public:
    /// Each node once, in any order.
    void add(TSNode node);
    /// Orders and nests the nodes added; the indices below follow that order, in which a node
    /// comes after every node above it.
    void nest();

    std::size_t size() const { return entries_.size(); }
    TSNode node(std::size_t index) const { return entries_[index].node; }
    /// The nearest node above the one at `index`.
    std::optional<std::size_t> parent(std::size_t index) const;
    /// The innermost node whose range holds `node`'s: `node` itself when it was added.
    std::optional<std::size_t> innermostHolding(TSNode node) const;

private:
    static constexpr std::size_t kNone = std::size_t(-1);

    struct Entry {
        TSNode node;
        std::uint32_t start;
        std::uint32_t end;
        std::size_t parent;
    };

    std::vector<Entry> entries_;
};

} // namespace lanternmoth::ts
