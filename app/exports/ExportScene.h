#pragma once
// What the drawn exports show, in canvas coordinates and in drawing order: every call as a
// straight line between its two symbols, then every symbol as a dot, so dots lie over lines.
// The SVG text and the PNG image are both drawn from one scene and so show the same picture.

#include "ImpactGraph.h"
#include "modeldata/NodeLayout.h"

#include <QLineF>
#include <QPointF>
#include <QSize>

#include <vector>

namespace lanternmoth {

/// The canvas of the drawn exports, in points (y downwards from the top-left corner).
inline constexpr QSize exportCanvasSize{1600, 1000};

struct ExportScene {
    QSize canvas = exportCanvasSize;
    /// Callers in ascending id order, each one's callees in ascending id order.
    std::vector<QLineF> edges;
    /// Centres of the dots, in ascending id order.
    std::vector<QPointF> nodes;
};

/// The normalised point (x, y) at W/2 + S·x, H/2 + S·y with S = 0.45·min(W, H).
QPointF mapToCanvas(QPointF normalised, QSize canvas);

/// Symbols without a position are neither dots nor line ends; a self call is a line of length 0.
ExportScene makeExportScene(const ProjectIR& model, const NodePositions& positions,
                            QSize canvas = exportCanvasSize);

} // namespace lanternmoth
