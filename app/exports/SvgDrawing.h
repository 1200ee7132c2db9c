#pragma once
// The SVG text of an export scene: one element per line, byte for byte the same for the same
// model and positions.

#include "exports/ExportScene.h"

#include <string>

namespace lanternmoth::SvgDrawing {

/// The shortest decimal that reads back to `value`, always with a point and never with an
/// exponent: 800 is "800.0", 612.5 is "612.5". Meant for coordinates on the canvas, where the
/// fixed form stays short.
std::string coordinateText(double value);

/// Declaration, root tag, white background, the edge lines, the circles and the closing tag,
/// joined by line feeds with none after the last line.
std::string draw(const ExportScene& scene);

} // namespace lanternmoth::SvgDrawing
