#include "Languages/JSFamilyEnclosingSymbols.h"

#include "ImpactGraph.h"
#include "Languages/JSFamilyPlugin.h"
#include "Parsing/NodeText.h"
#include "Parsing/TreeSitter.h"

#include <algorithm>

namespace lanternmoth {

namespace {

constexpr std::size_t kNodesPerStopCheck = 4096;

class TreeCursor {
public:
    explicit TreeCursor(TSNode root) : cursor_(ts_tree_cursor_new(root)) {}
    ~TreeCursor() { ts_tree_cursor_delete(&cursor_); }
    TreeCursor(const TreeCursor&) = delete;
    TreeCursor& operator=(const TreeCursor&) = delete;

    TSNode node() const { return ts_tree_cursor_current_node(&cursor_); }
    bool firstChild() { return ts_tree_cursor_goto_first_child(&cursor_); }
    bool nextSibling() { return ts_tree_cursor_goto_next_sibling(&cursor_); }
    bool parent() { return ts_tree_cursor_goto_parent(&cursor_); }

private:
    TSTreeCursor cursor_;
};

/// The nearest "variable_declarator" at or above `node`, given the one at or above its parent.
std::optional<TSNode> enclosingArrowVarDeclarator(TSNode node, const std::optional<TSNode>& aboveParent) {
    if (ts::typeOf(node) == "variable_declarator")
        return node;
    return aboveParent;
}

} // namespace

JSFamilyEnclosingSymbols::JSFamilyEnclosingSymbols(TSNode root, std::u16string_view source,
                                                   std::string_view fileRelPath, const std::function<bool()>* stop)
    : source_(source), fileRelPath_(fileRelPath) {
    walk(root, stop);
    std::sort(symbolOfCall_.begin(), symbolOfCall_.end(),
              [](const auto& a, const auto& b) { return std::less<const void*>()(a.first, b.first); });
}

void JSFamilyEnclosingSymbols::walk(TSNode root, const std::function<bool()>* stop) {
    // Depth-first with the cursor's own stack, one scope per node on the current path: a tree
    // nested thousands of levels deep must not recurse on the C++ stack.
    TreeCursor cursor(root);
    std::vector<Scope> path{scopeOf(root, Scope{})};
    for (std::size_t visited = 1;; ++visited) {
        if (visited % kNodesPerStopCheck == 0 && stop && *stop && (*stop)())
            return;
        if (cursor.firstChild()) {
            path.push_back(scopeOf(cursor.node(), path.back()));
            continue;
        }
        for (;;) {
            path.pop_back();
            if (path.empty())
                return;
            if (cursor.nextSibling()) {
                path.push_back(scopeOf(cursor.node(), path.back()));
                break;
            }
            if (!cursor.parent())
                return;
        }
    }
}

std::optional<SharedText> JSFamilyEnclosingSymbols::enclosingSymbolIdForJSFamily(TSNode call) const {
    auto found = std::lower_bound(symbolOfCall_.begin(), symbolOfCall_.end(), call.id,
                                  [](const std::pair<const void*, std::size_t>& entry, const void* id) {
                                      return std::less<const void*>()(entry.first, id);
                                  });
    if (found == symbolOfCall_.end() || found->first != call.id)
        return std::nullopt;
    return ids_[found->second];
}

JSFamilyEnclosingSymbols::Scope JSFamilyEnclosingSymbols::scopeOf(TSNode node, const Scope& parent) {
    const std::string_view type = ts::typeOf(node);
    Scope scope{enclosingArrowVarDeclarator(node, parent.arrowVarDeclarator), parent.symbol};
    if (type == "function_declaration" || type == "method_definition") {
        // A declaration without a name ends the search: calls inside it belong to nothing.
        std::optional<TSNode> name = ts::nameChild(node);
        scope.symbol = name ? std::optional(addId(*name, type == "method_definition")) : std::nullopt;
    } else if (type == "arrow_function" && scope.arrowVarDeclarator) {
        if (auto known = symbolOfDeclarator_.find(scope.arrowVarDeclarator->id); known != symbolOfDeclarator_.end())
            scope.symbol = known->second;
        else if (std::optional<TSNode> name = ts::nameChild(*scope.arrowVarDeclarator))
            scope.symbol = symbolOfDeclarator_[scope.arrowVarDeclarator->id] = addId(*name, false);
    } else if (type == "call_expression" && scope.symbol) {
        symbolOfCall_.emplace_back(node.id, *scope.symbol);
    }
    return scope;
}

std::size_t JSFamilyEnclosingSymbols::addId(TSNode name, bool isMethod) {
    std::string text = extractNodeText(name, source_);
    SymbolKind kind = isMethod ? SymbolKind::method : classifyFunction(text);
    ids_.push_back(makeSymbolId(fileRelPath_, text, kind));
    return ids_.size() - 1;
}

} // namespace lanternmoth
