/*
 * Paints a rounded rectangle in the material's colour with a thin edge, reading the palette anew
 * at each paint.
 */
#include "widgets/RoundedPanel.h"

#include <QPainter>
#include <QPainterPath>

namespace lanternmoth {

RoundedPanel::RoundedPanel(double cornerRadius, Material material, QWidget* parent)
    : QWidget(parent), cornerRadius_(cornerRadius), material_(material) {}

void RoundedPanel::setMaterial(Material material) {
    if (material == material_)
        return;
    material_ = material;
    update();
}

void RoundedPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The 1-pixel pen is centred on the path, so the half-pixel inset keeps the whole stroke
    // inside the widget: on the left it covers x from 0 to 1.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius_, cornerRadius_);
    painter.fillPath(path, materialColor(palette(), material_));
    painter.setPen(QPen(materialEdgeColor(palette()), 1));
    painter.drawPath(path);
}

} // namespace lanternmoth
