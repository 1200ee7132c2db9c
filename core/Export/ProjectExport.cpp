#include "Export/ProjectExport.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

namespace lanternmoth::ProjectExport {

namespace {

/// One pass, the same as doubling every backslash first and then putting a backslash before
/// every quotation mark: the backslash added for a quotation mark is never doubled itself.
std::string escapeDOT(std::string_view id) {
    std::string out;
    out.reserve(id.size() + 2);
    for (char c : id) {
        if (c == '\\' || c == '"')
            out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

/// An id as a DOT double-quoted string.
std::string dotString(std::string_view id) { return '"' + escapeDOT(id) + '"'; }

} // namespace

std::string projectIRJSON(const ProjectIR& model, bool pretty) {
    // JSON has no form for NaN or infinity; writing null would give a file that cannot be
    // read back as a baseline.
    if (!std::isfinite(model.lastScan))
        throw ExportError("The scan date cannot be written as JSON.");
    try {
        return toJson(model).dump(pretty ? 2 : -1);
    } catch (const Json::type_error& e) {
        throw ExportError(std::string("The project model cannot be written as JSON: ") + e.what());
    }
}

std::string graphvizDOT(const ProjectIR& model) {
    std::vector<const SymbolMap::value_type*> entries;
    entries.reserve(model.symbols.size());
    for (const auto& entry : model.symbols)
        entries.push_back(&entry);
    std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });

    std::string out = "digraph Lanternmoth {\n"
                      "  rankdir=LR;\n"
                      "  node [shape=box, fontname=\"SF Mono\", fontsize=10];\n";
    for (const auto* entry : entries)
        out.append("  ").append(dotString(entry->first)).append(";\n");
    for (const auto* entry : entries) {
        // refsOut is an ordered set, so its callees already come in ascending byte order.
        for (const auto& callee : entry->second.refsOut)
            out.append("  ").append(dotString(entry->first)).append(" -> ").append(dotString(callee)).append(";\n");
    }
    out.append("}");
    return out;
}

} // namespace lanternmoth::ProjectExport
