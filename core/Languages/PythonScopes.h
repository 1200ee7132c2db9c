#pragma once
// One walk over a Python syntax tree that answers, for every definition, whether a class lies
// above it, and for every call, which definition encloses it; it hands every import statement
// to a callback in source order on the way.
//
// The tree-sitter runtime finds a node's parent by descending from the root, so walking upward
// from every node would cost the square of the nesting depth; one walk down does not.

#include "Support/SharedText.h"

#include <tree_sitter/api.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lanternmoth {

class PythonScopes {
public:
    /// Once `stop` (when given) answers true, the walk ends and leaves the answers partial.
    PythonScopes(TSNode root, std::u16string_view source, std::string_view fileRelPath,
                 const std::function<void(TSNode)>& onImportStatement, const std::function<bool()>* stop = nullptr);

    /// True when a "class_definition" is among the definition's ancestors.
    bool isInsideClass(TSNode definition) const;
    /// The id of the definition enclosing a call, if any.
    std::optional<SharedText> enclosingSymbolIdForPython(TSNode call) const;

private:
    struct Context {
        bool insideClass = false;
        /// Index into ids_ of the nearest enclosing definition; none when there is none, or
        /// when the nearest has no name.
        std::optional<std::size_t> enclosing;
    };

    void walk(TSNode root, const std::function<void(TSNode)>& onImportStatement, const std::function<bool()>* stop);
    Context enter(TSNode node, const Context& parent);

    std::u16string_view source_;
    std::string fileRelPath_;
    std::vector<SharedText> ids_;
    /// By node id, sorted once the walk is over: a file of a million calls would otherwise hold,
    /// and free, a million hash nodes.
    std::vector<std::pair<const void*, bool>> definitionInsideClass_;
    std::vector<std::pair<const void*, std::optional<std::size_t>>> callEnclosing_;
};

} // namespace lanternmoth
