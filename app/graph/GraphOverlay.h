#pragma once
// The text the impact graph paints over its OpenGL layers: node labels and the hover tooltip.

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

namespace lanternmoth {

struct TooltipText {
    QString title;
    QString kind;
    QString filePath;
};

/// The height of the caption2 label under a mid-sized node.
double belowLabelHeight();
/// How far above its screen point a node with a label below draws its shape: half of the
/// 4-point spacing and the label's height.
double belowLabelLift();

/// The shape's name inside it: white, semibold, cut in the middle to the inside width.
void paintInsideLabel(QPainter& painter, QPointF shapeCenter, double size, const QString& name);
/// The name under the shape in the secondary colour, cut in the middle to the label frame.
void paintBelowLabel(QPainter& painter, QPointF shapeCenter, double size, const QString& name, const QColor& secondary);
/// The frame of the label under a shape of `size` centred at `shapeCenter`.
QRectF belowLabelRect(QPointF shapeCenter, double size);

/// The bubble with its arrow, centred at `center`, at `opacity`.
void paintTooltip(QPainter& painter, QPointF center, const TooltipText& text, double opacity);

} // namespace lanternmoth
