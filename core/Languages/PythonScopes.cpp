#include "Languages/PythonScopes.h"

#include "ImpactGraph.h"
#include "Parsing/NodeText.h"
#include "Parsing/TreeSitter.h"

#include <memory>

namespace lanternmoth {

namespace {
constexpr std::size_t kNodesPerStopCheck = 4096;

struct TreeCursor {
    TSTreeCursor cursor;
    explicit TreeCursor(TSNode root) : cursor(ts_tree_cursor_new(root)) {}
    ~TreeCursor() { ts_tree_cursor_delete(&cursor); }
    TreeCursor(const TreeCursor&) = delete;
    TreeCursor& operator=(const TreeCursor&) = delete;
};
} // namespace

PythonScopes::PythonScopes(TSNode root, std::u16string_view source, std::string_view fileRelPath,
                           const std::function<void(TSNode)>& onImportStatement, const std::function<bool()>* stop)
    : source_(source), fileRelPath_(fileRelPath) {
    // Pre-order walk of every node, unnamed ones included; contexts[i] applies below depth i.
    TreeCursor walk(root);
    std::vector<Context> contexts;
    contexts.push_back(enter(root, Context{}));
    if (std::string_view type = ts::typeOf(root); type == "import_statement" || type == "import_from_statement")
        onImportStatement(root);
    for (std::size_t visited = 1;; ++visited) {
        if (visited % kNodesPerStopCheck == 0 && stop && *stop && (*stop)()) return;
        if (ts_tree_cursor_goto_first_child(&walk.cursor)) {
            // descended one level
        } else {
            while (!ts_tree_cursor_goto_next_sibling(&walk.cursor)) {
                if (!ts_tree_cursor_goto_parent(&walk.cursor)) return;
                contexts.pop_back();
            }
            contexts.pop_back();
        }
        TSNode node = ts_tree_cursor_current_node(&walk.cursor);
        Context context = enter(node, contexts.back());
        contexts.push_back(context);
        std::string_view type = ts::typeOf(node);
        if (type == "import_statement" || type == "import_from_statement") onImportStatement(node);
    }
}

PythonScopes::Context PythonScopes::enter(TSNode node, const Context& parent) {
    std::string_view type = ts::typeOf(node);
    bool isClass = type == "class_definition";
    bool isFunction = type == "function_definition";
    if (type == "call") callEnclosing_[node.id] = parent.enclosing;
    if (!isClass && !isFunction) return parent;

    definitionInsideClass_[node.id] = parent.insideClass;
    Context context{parent.insideClass || isClass, std::nullopt};
    if (std::optional<TSNode> name = ts::nameChild(node)) {
        SymbolKind kind = isClass ? SymbolKind::classType : parent.insideClass ? SymbolKind::method : SymbolKind::function;
        ids_.push_back(makeSymbolId(fileRelPath_, extractNodeText(*name, source_), kind));
        context.enclosing = ids_.size() - 1;
    }
    return context;
}

bool PythonScopes::isInsideClass(TSNode definition) const {
    auto it = definitionInsideClass_.find(definition.id);
    return it != definitionInsideClass_.end() && it->second;
}

std::optional<SharedText> PythonScopes::enclosingSymbolIdForPython(TSNode call) const {
    auto it = callEnclosing_.find(call.id);
    if (it == callEnclosing_.end() || !it->second) return std::nullopt;
    return ids_[*it->second];
}

} // namespace lanternmoth
