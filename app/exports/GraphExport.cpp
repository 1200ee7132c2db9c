/*
 * Picks the builder for the requested format and returns its result as bytes. JSON and DOT use the
 * model alone, while SVG and PNG first build the same scene from model and positions.
 */
#include "exports/GraphExport.h"

#include "Export/ProjectExport.h"
#include "exports/ExportScene.h"
#include "exports/PngDrawing.h"
#include "exports/SvgDrawing.h"

#include <QBuffer>

namespace lanternmoth::GraphExport {
namespace {

// Copies by explicit size, so the bytes outlive the temporary string passed in.
QByteArray bytesOf(const std::string& text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

QByteArray encodePng(const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The order counts: the buffer must be open before the picture is saved into it.
    if (picture.isNull() || !buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG"))
        throw GraphExportError("Failed to render PNG");
    return bytes;
}

} // namespace

QByteArray makeData(GraphExportFormat format, const ProjectIR& model, const NodePositions& positions) {
    switch (format) {
    case GraphExportFormat::json: return bytesOf(ProjectExport::projectIRJSON(model, true));
    case GraphExportFormat::dot: return bytesOf(ProjectExport::graphvizDOT(model));
    case GraphExportFormat::svg: return bytesOf(SvgDrawing::draw(makeExportScene(model, positions)));
    case GraphExportFormat::png: return encodePng(PngDrawing::draw(makeExportScene(model, positions)));
    }
    // Reached only by a value outside the four enumerators.
    throw GraphExportError("Unknown export format");
}

} // namespace lanternmoth::GraphExport
