#pragma once
// The exports built from the project model alone: its JSON form (also the baseline snapshot
// format) and a Graphviz DOT text of the call graph.

#include "ImpactGraph.h"

#include <stdexcept>
#include <string>

namespace lanternmoth {

/// An export that cannot be encoded; the message says why, for the user's export alert.
class ExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace ProjectExport {

/// The model's JSON with sorted members, indented when `pretty`, on one line otherwise.
/// Reading the bytes back gives the same model. Throws ExportError when the model holds a
/// text that is not valid UTF-8 or a `lastScan` that JSON cannot represent.
std::string projectIRJSON(const ProjectIR& model, bool pretty);

/// One node line per symbol and one edge line per `refsOut` entry, both in ascending id order,
/// with no line feed after the closing brace. Callees missing from the model are still edges.
std::string graphvizDOT(const ProjectIR& model);

} // namespace ProjectExport
} // namespace lanternmoth
