#pragma once
// Readable failure messages for tests that compare whole models: GoogleTest finds these
// through argument-dependent lookup.

#include "ImpactGraph.h"

#include <ostream>

namespace lanternmoth {

inline void PrintTo(const Symbol& symbol, std::ostream* out) {
    const TextRange& r = symbol.range;
    *out << toWord(symbol.kind) << " " << r.startLine << ":" << r.startCol << "-" << r.endLine << ":" << r.endCol
         << " in {";
    for (const auto& id : symbol.refsIn) *out << " " << id;
    *out << " } out {";
    for (const auto& id : symbol.refsOut) *out << " " << id;
    *out << " }";
}

inline void PrintTo(const ResolutionDiagnostic& d, std::ostream* out) {
    *out << d.importerPath << " imports " << d.importPath << " (" << toWord(d.reason) << ")";
}

} // namespace lanternmoth
