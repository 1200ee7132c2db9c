/*
 * Turns a project model into the bytes of an export file by handing it to the text exporter for
 * the chosen format.
 */
#include "GraphExport.h"

#include "Export/ProjectExport.h"

namespace lanternmoth::GraphExport {
namespace {

QByteArray bytesOf(const std::string& text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

} // namespace

QByteArray makeData(GraphExportFormat format, const ProjectIR& model, const NodePositions& positions) {
    (void)positions;
    // The image formats leave the switch and reach the throw, so a caller gets either data or a
    // GraphExportError.
    switch (format) {
    case GraphExportFormat::json: return bytesOf(ProjectExport::projectIRJSON(model, true));
    case GraphExportFormat::dot: return bytesOf(ProjectExport::graphvizDOT(model));
    case GraphExportFormat::svg:
    case GraphExportFormat::png: break;
    }
    throw GraphExportError("This export format is not available yet.");
}

} // namespace lanternmoth::GraphExport
