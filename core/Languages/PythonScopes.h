#pragma once
// The definitions of one Python syntax tree, nested by their byte ranges, which answer for
// every definition whether a class lies above it, and for every call which definition
// encloses it.
//
// The definitions come from the plugin's own query matches, so no second walk over every node
// is needed: in a syntax tree a node's range lies within its parent's and siblings' ranges do
// not overlap, so the definitions whose ranges hold a node are exactly those above it.

#include "Support/SharedText.h"

#include <tree_sitter/api.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lanternmoth {

class PythonScopes {
public:
    PythonScopes(std::u16string_view source, std::string_view fileRelPath);

    /// A "class_definition" or "function_definition" node; each once, in any order.
    void addDefinition(TSNode definition);
    /// Nests the definitions added; the questions below may be asked from then on.
    void nest();

    /// True when a "class_definition" is among the definition's ancestors.
    bool isInsideClass(TSNode definition) const;
    /// The id of the definition enclosing a call, if any; none when the nearest has no name.
    std::optional<SharedText> enclosingSymbolIdForPython(TSNode call) const;

private:
    static constexpr std::size_t kNone = std::size_t(-1);

    struct Definition {
        TSNode node;
        std::uint32_t start = 0;
        std::uint32_t end = 0;
        bool isClass = false;
        bool insideClass = false;
        /// Index of the nearest enclosing definition, or kNone.
        std::size_t parent = kNone;
        /// None when the definition has no name.
        std::optional<SharedText> id;
    };

    /// The innermost definition whose range holds [start, end), or kNone.
    std::size_t innermostHolding(std::uint32_t start, std::uint32_t end) const;

    std::u16string_view source_;
    std::string fileRelPath_;
    /// By start, an enclosing definition before those inside it.
    std::vector<Definition> definitions_;
};

} // namespace lanternmoth
