#pragma once
// The four export formats, their words, menu titles and save-dialog file types.

#include <QString>

#include <array>
#include <optional>

namespace lanternmoth {

enum class GraphExportFormat { json, dot, svg, png };

namespace GraphExportFormats {

/// In declared order, which is also the order of the "Export" menu.
inline constexpr std::array<GraphExportFormat, 4> all{GraphExportFormat::json, GraphExportFormat::dot,
                                                      GraphExportFormat::svg, GraphExportFormat::png};

/// "json", "dot", "svg" or "png": the raw value, the id and the file extension.
QString word(GraphExportFormat format);
/// Exact and case-sensitive.
std::optional<GraphExportFormat> fromWord(const QString& word);
/// The menu title, e.g. "JSON (ProjectIR)".
QString displayName(GraphExportFormat format);
/// The one file type the save dialog offers, as a QFileDialog name filter.
QString nameFilter(GraphExportFormat format);
/// "lanternmoth." followed by the file extension.
QString defaultFileName(GraphExportFormat format);

} // namespace GraphExportFormats
} // namespace lanternmoth
