#pragma once
// Which declaration each call of a JavaScript-family tree belongs to, from the functions and
// variable declarators the plugin's query captured.

#include "Parsing/NestedNodes.h"
#include "Support/SharedText.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lanternmoth {

/// A call belongs to the first function declaration, method or arrow function above it; an arrow
/// function stands for the nearest variable declarator above it, when that declarator has a name,
/// and is passed over otherwise.
class JSFamilyEnclosingSymbols {
public:
    JSFamilyEnclosingSymbols(std::u16string_view source, std::string_view fileRelPath);

    /// A "function_declaration", "method_definition" or "arrow_function" node; each once, in
    /// any order.
    void addFunction(TSNode function);
    /// A "variable_declarator" node; each once, in any order.
    void addDeclarator(TSNode declarator);
    /// Nests what was added; the question below may be asked from then on.
    void nest();

    /// The id of the declaration that encloses a "call_expression" node of the tree, if any.
    std::optional<SharedText> enclosingSymbolIdForJSFamily(TSNode call) const;

private:
    std::optional<SharedText> idOf(TSNode name, bool isMethod) const;

    std::u16string_view source_;
    std::string fileRelPath_;
    ts::NestedNodes functions_;
    ts::NestedNodes declarators_;
    /// By the nested order of each: whether the function is an arrow function, and the ids of
    /// the declarations (none for one without a name).
    std::vector<bool> isArrow_;
    std::vector<std::optional<SharedText>> functionIds_;
    std::vector<std::optional<SharedText>> declaratorIds_;
};

} // namespace lanternmoth
