/*
 * Finds the declaration a call belongs to by climbing outward through the functions that hold it.
 * Functions and declarators are collected first, then `nest` orders them and works out the ids, so
 * each later question only walks positions and reads ready-made ids.
 */
#include "Languages/JSFamilyEnclosingSymbols.h"

#include "ImpactGraph.h"
#include "Languages/JSFamilyPlugin.h"
#include "Parsing/NodeText.h"
#include "Parsing/TreeSitter.h"

namespace lanternmoth {

// `source` is kept as a view and must outlive this object, at least until `nest` has read the
// names; the path is copied.
JSFamilyEnclosingSymbols::JSFamilyEnclosingSymbols(std::u16string_view source, std::string_view fileRelPath)
    : source_(source), fileRelPath_(fileRelPath) {}

void JSFamilyEnclosingSymbols::addFunction(TSNode function) { functions_.add(function); }

void JSFamilyEnclosingSymbols::addDeclarator(TSNode declarator) { declarators_.add(declarator); }

void JSFamilyEnclosingSymbols::nest() {
    functions_.nest();
    declarators_.nest();
    // Sized and filled after nesting, because the positions used as indexes are those of the
    // nested order.
    isArrow_.resize(functions_.size());
    functionIds_.resize(functions_.size());
    for (std::size_t i = 0; i < functions_.size(); ++i) {
        const TSNode function = functions_.node(i);
        const std::string_view type = ts::typeOf(function);
        isArrow_[i] = type == "arrow_function";
        if (!isArrow_[i])
            if (std::optional<TSNode> name = ts::nameChild(function))
                functionIds_[i] = idOf(*name, type == "method_definition");
    }
    declaratorIds_.resize(declarators_.size());
    for (std::size_t i = 0; i < declarators_.size(); ++i)
        if (std::optional<TSNode> name = ts::nameChild(declarators_.node(i)))
            declaratorIds_[i] = idOf(*name, false);
}

std::optional<SharedText> JSFamilyEnclosingSymbols::enclosingSymbolIdForJSFamily(TSNode call) const {
    for (std::optional<std::size_t> function = functions_.innermostHolding(call); function;
         function = functions_.parent(*function)) {
        // A declaration without a name ends the search: calls inside it belong to nothing.
        if (!isArrow_[*function])
            return functionIds_[*function];
        // In `const load = () => items.map(x => go(x))`, the call `go` sits in the inner arrow
        // function, whose nearest declarator is `load`. Without a declarator around it, the search
        // moves on to the next function outward.
        if (std::optional<std::size_t> declarator = declarators_.innermostHolding(functions_.node(*function)))
            if (declaratorIds_[*declarator])
                return declaratorIds_[*declarator];
    }
    return std::nullopt;
}

// Must choose the kind as the plugin does for its symbols, or the caller ids would match no
// symbol.
std::optional<SharedText> JSFamilyEnclosingSymbols::idOf(TSNode name, bool isMethod) const {
    std::string text = extractNodeText(name, source_);
    SymbolKind kind = isMethod ? SymbolKind::method : classifyFunction(text);
    return makeSymbolId(fileRelPath_, text, kind);
}

} // namespace lanternmoth
