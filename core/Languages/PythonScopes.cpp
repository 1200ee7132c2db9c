#include "Languages/PythonScopes.h"

#include "ImpactGraph.h"
#include "Parsing/NodeText.h"
#include "Parsing/TreeSitter.h"

#include <algorithm>
#include <functional>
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
    walk(root, onImportStatement, stop);
    auto byNode = [](const auto& a, const auto& b) { return std::less<const void*>()(a.first, b.first); };
    std::sort(definitionInsideClass_.begin(), definitionInsideClass_.end(), byNode);
    std::sort(callEnclosing_.begin(), callEnclosing_.end(), byNode);
}

void PythonScopes::walk(TSNode root, const std::function<void(TSNode)>& onImportStatement,
                        const std::function<bool()>* stop) {
    // Pre-order walk of every node, unnamed ones included; contexts[i] applies below depth i.
    TreeCursor walk(root);
    std::vector<Context> contexts;
    contexts.push_back(enter(root, Context{}));
    if (std::string_view type = ts::typeOf(root); type == "import_statement" || type == "import_from_statement")
        onImportStatement(root);
    for (std::size_t visited = 1;; ++visited) {
        if (visited % kNodesPerStopCheck == 0 && stop && *stop && (*stop)())
            return;
        if (ts_tree_cursor_goto_first_child(&walk.cursor)) {
            // descended one level
        } else {
            while (!ts_tree_cursor_goto_next_sibling(&walk.cursor)) {
                if (!ts_tree_cursor_goto_parent(&walk.cursor))
                    return;
                contexts.pop_back();
            }
            contexts.pop_back();
        }
        TSNode node = ts_tree_cursor_current_node(&walk.cursor);
        Context context = enter(node, contexts.back());
        contexts.push_back(context);
        std::string_view type = ts::typeOf(node);
        if (type == "import_statement" || type == "import_from_statement")
            onImportStatement(node);
    }
}

PythonScopes::Context PythonScopes::enter(TSNode node, const Context& parent) {
    std::string_view type = ts::typeOf(node);
    bool isClass = type == "class_definition";
    bool isFunction = type == "function_definition";
    if (type == "call")
        callEnclosing_.emplace_back(node.id, parent.enclosing);
    if (!isClass && !isFunction)
        return parent;

    definitionInsideClass_.emplace_back(node.id, parent.insideClass);
    Context context{parent.insideClass || isClass, std::nullopt};
    if (std::optional<TSNode> name = ts::nameChild(node)) {
        SymbolKind kind = isClass              ? SymbolKind::classType
                          : parent.insideClass ? SymbolKind::method
                                               : SymbolKind::function;
        ids_.push_back(makeSymbolId(fileRelPath_, extractNodeText(*name, source_), kind));
        context.enclosing = ids_.size() - 1;
    }
    return context;
}

namespace {

/// The entry of the node id in a vector sorted by node id, if any.
template <typename Value>
const Value* entryOf(const std::vector<std::pair<const void*, Value>>& sorted, const void* id) {
    auto found = std::lower_bound(sorted.begin(), sorted.end(), id,
                                  [](const std::pair<const void*, Value>& entry, const void* key) {
                                      return std::less<const void*>()(entry.first, key);
                                  });
    return found == sorted.end() || found->first != id ? nullptr : &found->second;
}

} // namespace

bool PythonScopes::isInsideClass(TSNode definition) const {
    const bool* inside = entryOf(definitionInsideClass_, definition.id);
    return inside && *inside;
}

std::optional<SharedText> PythonScopes::enclosingSymbolIdForPython(TSNode call) const {
    const std::optional<std::size_t>* enclosing = entryOf(callEnclosing_, call.id);
    if (!enclosing || !*enclosing)
        return std::nullopt;
    return ids_[**enclosing];
}

} // namespace lanternmoth
