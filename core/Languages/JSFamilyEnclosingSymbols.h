#pragma once
// Which declaration each call of a JavaScript-family tree belongs to.

#include "Support/SharedText.h"

#include <tree_sitter/api.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace lanternmoth {

/// A call belongs to the first function declaration, method or arrow function above it; an arrow
/// function stands for the nearest variable declarator above it, when that declarator has a name.
///
/// The answers come from one walk down the tree, each node's answer following from its parent's:
/// the tree-sitter runtime finds a node's parent by descending from the root, so searching upward
/// from every call would cost the square of the nesting depth.
class JSFamilyEnclosingSymbols {
public:
    /// Once `stop` (when given) answers true, the walk ends and leaves the answers partial.
    JSFamilyEnclosingSymbols(TSNode root, std::u16string_view source, std::string_view fileRelPath,
                             const std::function<bool()>* stop = nullptr);

    /// The id of the declaration that encloses a "call_expression" node of the tree, if any.
    std::optional<SharedText> enclosingSymbolIdForJSFamily(TSNode call) const;

private:
    struct Scope {
        /// The nearest "variable_declarator" at or above the node.
        std::optional<TSNode> arrowVarDeclarator;
        /// Index into ids_ of the declaration enclosing the node.
        std::optional<std::size_t> symbol;
    };

    void walk(TSNode root, const std::function<bool()>* stop);
    Scope scopeOf(TSNode node, const Scope& parent);
    std::size_t addId(TSNode name, bool isMethod);

    std::u16string_view source_;
    std::string fileRelPath_;
    std::vector<SharedText> ids_;
    /// (call node id, index into ids_), sorted once the walk is over: a file of a million calls
    /// would otherwise hold, and free, a million hash nodes.
    std::vector<std::pair<const void*, std::size_t>> symbolOfCall_;
    /// One id per declarator, however many arrow functions it holds.
    std::unordered_map<const void*, std::size_t> symbolOfDeclarator_;
};

} // namespace lanternmoth
