/*
 * Reduces a scanned model to a few sizes and one sum over its symbols, then prints them.
 */
#include "ModelSummary.h"

#include <ostream>

namespace lanternmoth::bench {

ModelSummary summarize(const ProjectIR& model, std::int64_t files) {
    ModelSummary summary;
    summary.files = files;
    summary.symbols = static_cast<std::int64_t>(model.symbols.size());
    // Summing one side counts an edge once: if A refers out to B and C, and B to C, then 2 + 1 + 0
    // gives 3.
    for (const auto& [id, symbol] : model.symbols)
        summary.callEdges += static_cast<std::int64_t>(symbol.refsOut.size());
    summary.diagnostics = static_cast<std::int64_t>(model.diagnostics.size());
    return summary;
}

void printSummary(std::ostream& out, const ModelSummary& summary) {
    out << "files: " << summary.files << '\n'
        << "symbols: " << summary.symbols << '\n'
        << "call edges: " << summary.callEdges << '\n'
        << "diagnostics: " << summary.diagnostics << '\n';
}

} // namespace lanternmoth::bench
