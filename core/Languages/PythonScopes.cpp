/*
 * Works out which definitions of a Python file lie under a class and which symbol id each one has.
 * Definitions are gathered first; nest() then orders them and fills one Scope for each at the same
 * index. Both questions are answered by finding the innermost definition around a node and reading
 * its Scope.
 */
#include "Languages/PythonScopes.h"

#include "ImpactGraph.h"
#include "Parsing/NodeText.h"
#include "Parsing/TreeSitter.h"

namespace lanternmoth {

namespace {

bool isClass(TSNode definition) { return ts::typeOf(definition) == "class_definition"; }

} // namespace

PythonScopes::PythonScopes(std::u16string_view source, std::string_view fileRelPath)
    : source_(source), fileRelPath_(fileRelPath) {}

void PythonScopes::addDefinition(TSNode definition) { definitions_.add(definition); }

void PythonScopes::nest() {
    definitions_.nest();
    scopes_.resize(definitions_.size());
    // A definition comes after those above it, so its parent's answers are in.
    for (std::size_t i = 0; i < definitions_.size(); ++i) {
        const TSNode node = definitions_.node(i);
        Scope& scope = scopes_[i];
        // With class A holding f and f holding g, f is inside because A is a class and g because f
        // is, so both count as methods.
        if (std::optional<std::size_t> parent = definitions_.parent(i))
            scope.insideClass = isClass(definitions_.node(*parent)) || scopes_[*parent].insideClass;
        if (std::optional<TSNode> name = ts::nameChild(node)) {
            SymbolKind kind = isClass(node)       ? SymbolKind::classType
                              : scope.insideClass ? SymbolKind::method
                                                  : SymbolKind::function;
            scope.id = makeSymbolId(fileRelPath_, extractNodeText(*name, source_), kind);
        }
    }
}

bool PythonScopes::isInsideClass(TSNode definition) const {
    // A definition that was added finds itself here, so a top-level class answers false.
    const std::optional<std::size_t> index = definitions_.innermostHolding(definition);
    return index && scopes_[*index].insideClass;
}

std::optional<SharedText> PythonScopes::enclosingSymbolIdForPython(TSNode call) const {
    const std::optional<std::size_t> index = definitions_.innermostHolding(call);
    return index ? scopes_[*index].id : std::nullopt;
}

} // namespace lanternmoth
