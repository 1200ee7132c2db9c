/*
 * Writes a scene as SVG text by appending one element after another. SVG paints in document order,
 * so the background comes first, then the lines, then the circles on top. Coordinates go through
 * one formatter that ignores the locale, which keeps the decimal sign a point everywhere.
 */
#include "exports/SvgDrawing.h"

#include <array>
#include <charconv>

namespace lanternmoth::SvgDrawing {

std::string coordinateText(double value) {
    // Fixed format without a precision is the shortest round-trip form. No double needs more
    // than about 330 characters that way (the smallest subnormal), so the buffer always fits.
    std::array<char, 400> buffer;
    // `to_chars` writes no terminating NUL, so the returned pointer is the only mark of where the
    // text ends.
    char* end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                              std::chars_format::fixed).ptr;
    std::string text(buffer.data(), end);
    // Whole numbers come out bare: 800 gives "800" and becomes "800.0" here.
    if (text.find('.') == std::string::npos)
        text += ".0";
    return text;
}

std::string draw(const ExportScene& scene) {
    const std::string width = std::to_string(scene.canvas.width());
    const std::string height = std::to_string(scene.canvas.height());
    // The viewBox repeats the width and height, so one scene unit is one SVG unit.
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height +
                      "\" viewBox=\"0 0 " + width + " " + height + "\">\n"
                      "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    for (const QLineF& edge : scene.edges)
        svg += "<line x1=\"" + coordinateText(edge.x1()) + "\" y1=\"" + coordinateText(edge.y1()) + "\" x2=\"" +
               coordinateText(edge.x2()) + "\" y2=\"" + coordinateText(edge.y2()) +
               "\" stroke=\"#999\" stroke-opacity=\"0.35\" stroke-width=\"1\"/>\n";
    for (const QPointF& node : scene.nodes)
        svg += "<circle cx=\"" + coordinateText(node.x()) + "\" cy=\"" + coordinateText(node.y()) +
               "\" r=\"4\" fill=\"#444\" fill-opacity=\"0.85\" stroke=\"#222\" stroke-width=\"1\"/>\n";
    svg += "</svg>";
    return svg;
}

} // namespace lanternmoth::SvgDrawing
