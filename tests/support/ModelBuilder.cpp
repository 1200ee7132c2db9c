/*
 * Builds a model in two passes, symbols first, so that a call can look up either end whatever the
 * order of ids.
 */
#include "support/ModelBuilder.h"

namespace lanternmoth::testing {

ProjectIR makeModel(const std::vector<std::string>& ids, const std::vector<Call>& calls) {
    ProjectIR model;
    model.projectId = "test";
    for (const auto& id : ids) model.symbols[id] = Symbol{id, SymbolKind::function, {}, {}, {}};
    for (const auto& [caller, callee] : calls) {
        // With ids {a} and the call (a, b), a.refsOut gains b and no symbol b appears.
        if (auto it = model.symbols.find(caller); it != model.symbols.end()) it->second.refsOut.insert(callee);
        if (auto it = model.symbols.find(callee); it != model.symbols.end()) it->second.refsIn.insert(caller);
    }
    return model;
}

} // namespace lanternmoth::testing
