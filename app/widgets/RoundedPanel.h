#pragma once
// A widget painted as a translucent rounded card, the background of the main window's panels.

#include "widgets/AppStyle.h"

#include <QWidget>

namespace lanternmoth {

class RoundedPanel : public QWidget {
    Q_OBJECT
public:
    RoundedPanel(double cornerRadius, Material material, QWidget* parent = nullptr);
    void setMaterial(Material material);

protected:
    void paintEvent(QPaintEvent* event) override;
    double cornerRadius() const { return cornerRadius_; }

private:
    double cornerRadius_;
    Material material_;
};

} // namespace lanternmoth
