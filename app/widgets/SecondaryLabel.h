#pragma once
// Plain text in the secondary colour, following palette changes (the colour-scheme setting).

#include "widgets/AppStyle.h"

#include <QLabel>

namespace lanternmoth {

class SecondaryLabel : public QLabel {
public:
    SecondaryLabel(TextStyle style, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColor();
    bool applying_ = false;
};

} // namespace lanternmoth
