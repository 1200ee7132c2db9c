#include "Languages/PythonScopes.h"

#include "ImpactGraph.h"
#include "Parsing/NodeText.h"
#include "Parsing/TreeSitter.h"

#include <algorithm>

namespace lanternmoth {

PythonScopes::PythonScopes(std::u16string_view source, std::string_view fileRelPath)
    : source_(source), fileRelPath_(fileRelPath) {}

void PythonScopes::addDefinition(TSNode definition) {
    Definition entry;
    entry.node = definition;
    entry.start = ts_node_start_byte(definition);
    entry.end = ts_node_end_byte(definition);
    entry.isClass = ts::typeOf(definition) == "class_definition";
    definitions_.push_back(std::move(entry));
}

void PythonScopes::nest() {
    std::sort(definitions_.begin(), definitions_.end(), [](const Definition& a, const Definition& b) {
        return a.start != b.start ? a.start < b.start : a.end > b.end;
    });
    // The definitions that hold the current one, outermost first.
    std::vector<std::size_t> holding;
    for (std::size_t i = 0; i < definitions_.size(); ++i) {
        Definition& definition = definitions_[i];
        while (!holding.empty() && definitions_[holding.back()].end < definition.end)
            holding.pop_back();
        if (!holding.empty()) {
            const Definition& parent = definitions_[holding.back()];
            definition.parent = holding.back();
            definition.insideClass = parent.isClass || parent.insideClass;
        }
        if (std::optional<TSNode> name = ts::nameChild(definition.node)) {
            SymbolKind kind = definition.isClass       ? SymbolKind::classType
                              : definition.insideClass ? SymbolKind::method
                                                       : SymbolKind::function;
            definition.id = makeSymbolId(fileRelPath_, extractNodeText(*name, source_), kind);
        }
        holding.push_back(i);
    }
}

std::size_t PythonScopes::innermostHolding(std::uint32_t start, std::uint32_t end) const {
    // The last definition starting at or before `start` either holds the range or ended before
    // it; in the second case whatever holds the range holds that definition too.
    auto after = std::upper_bound(definitions_.begin(), definitions_.end(), start,
                                  [](std::uint32_t offset, const Definition& d) { return offset < d.start; });
    std::size_t index = after == definitions_.begin() ? kNone : std::size_t(after - definitions_.begin()) - 1;
    while (index != kNone && definitions_[index].end < end)
        index = definitions_[index].parent;
    return index;
}

bool PythonScopes::isInsideClass(TSNode definition) const {
    const std::size_t index = innermostHolding(ts_node_start_byte(definition), ts_node_end_byte(definition));
    return index != kNone && definitions_[index].insideClass;
}

std::optional<SharedText> PythonScopes::enclosingSymbolIdForPython(TSNode call) const {
    const std::size_t index = innermostHolding(ts_node_start_byte(call), ts_node_end_byte(call));
    return index == kNone ? std::nullopt : definitions_[index].id;
}

} // namespace lanternmoth
