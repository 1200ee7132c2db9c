#pragma once
// The text the impact graph paints over its OpenGL layers: node labels and the hover tooltip.

#include "ImpactGraph.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace lanternmoth {

class GraphAnimations;
class GraphScene;
class NodeLooks;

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

/// Draws the letters, digits and signs of names in both label fonts, in a transparent pen that
/// leaves every pixel as it is: the first text drawn in a view costs a frame or so (its glyphs
/// go into the view's cache), which then falls to a view that is still empty.
void paintLabelGlyphsUnseen(QPainter& painter);

/// The bubble with its arrow, centred at `center`, at `opacity`.
void paintTooltip(QPainter& painter, QPointF center, const TooltipText& text, double opacity);

/// The labels of the nodes that show one and the hovered node's tooltip, as the scene, the
/// looks and the animations have them now.
class GraphOverlay {
public:
    GraphOverlay(const GraphScene& scene, const NodeLooks& looks, const GraphAnimations& animations);

    /// Paints over a view of `viewSize`; `model` gives the tooltip its text.
    void paint(QPainter& painter, QSizeF viewSize, const ProjectIR* model, const QColor& secondary) const;
    /// Where the tooltip is shown now, on its way to the node; the origin while it shows none.
    QPointF tooltipCenter(QSizeF viewSize) const;

private:
    const GraphScene& scene_;
    const NodeLooks& looks_;
    const GraphAnimations& animations_;
};

} // namespace lanternmoth
