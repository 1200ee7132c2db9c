#pragma once
// The bytes of one export: JSON and DOT from the project model, SVG and PNG drawn from the
// store's normalised node positions on a 1600 by 1000 canvas.

#include "exports/GraphExportFormat.h"
#include "ImpactGraph.h"
#include "modeldata/NodeLayout.h"

#include <QByteArray>

#include <stdexcept>

namespace lanternmoth {

/// An export whose bytes cannot be built; the message is shown in the "Export failed" alert.
class GraphExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace GraphExport {

/// Stateless and safe to call off the GUI thread. Throws ExportError (JSON) or
/// GraphExportError ("Failed to render PNG").
QByteArray makeData(GraphExportFormat format, const ProjectIR& model, const NodePositions& positions);

} // namespace GraphExport
} // namespace lanternmoth
