#pragma once
// Which definitions of one Python syntax tree lie inside a class, and which definition encloses
// each call, from the definitions the plugin's query captured.

#include "Parsing/NestedNodes.h"
#include "Support/SharedText.h"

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
    struct Scope {
        bool insideClass = false;
        /// None when the definition has no name.
        std::optional<SharedText> id;
    };

    std::u16string_view source_;
    std::string fileRelPath_;
    ts::NestedNodes definitions_;
    /// By the definitions' nested order.
    std::vector<Scope> scopes_;
};

} // namespace lanternmoth
