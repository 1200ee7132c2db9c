/*
 * Maps each export format to its fixed texts through switches over the enum. The word is the base
 * for two other functions: parsing searches for the format whose word matches, and the default
 * file name appends it as the extension. A format added to the enum therefore needs a case in each
 * switch and an entry in `all`.
 */
#include "exports/GraphExportFormat.h"

namespace lanternmoth::GraphExportFormats {

QString word(GraphExportFormat format) {
    switch (format) {
    case GraphExportFormat::json: return QStringLiteral("json");
    case GraphExportFormat::dot: return QStringLiteral("dot");
    case GraphExportFormat::svg: return QStringLiteral("svg");
    case GraphExportFormat::png: return QStringLiteral("png");
    }
    // A value outside the enum gives a null string.
    return {};
}

std::optional<GraphExportFormat> fromWord(const QString& text) {
    // Searching through `word` keeps both directions in step; an empty text matches no format.
    for (GraphExportFormat format : all)
        if (word(format) == text)
            return format;
    return std::nullopt;
}

QString displayName(GraphExportFormat format) {
    switch (format) {
    case GraphExportFormat::json: return QStringLiteral("JSON (ProjectIR)");
    case GraphExportFormat::dot: return QStringLiteral("Graphviz DOT");
    case GraphExportFormat::svg: return QStringLiteral("SVG (current layout)");
    case GraphExportFormat::png: return QStringLiteral("PNG (current layout)");
    }
    return {};
}

QString nameFilter(GraphExportFormat format) {
    switch (format) {
    case GraphExportFormat::json: return QStringLiteral("JSON (*.json)");
    case GraphExportFormat::dot: return QStringLiteral("Graphviz DOT (*.dot)");
    case GraphExportFormat::svg: return QStringLiteral("SVG image (*.svg)");
    case GraphExportFormat::png: return QStringLiteral("PNG image (*.png)");
    }
    return {};
}

QString defaultFileName(GraphExportFormat format) { return QStringLiteral("lanternmoth.") + word(format); }

} // namespace lanternmoth::GraphExportFormats
