/*
 * Colours its text by overriding one role in a copy of the parent's palette, again on each outside
 * palette change.
 */
#include "widgets/SecondaryLabel.h"

#include <QEvent>

namespace lanternmoth {

SecondaryLabel::SecondaryLabel(TextStyle style, QWidget* parent) : QLabel(parent) {
    setFont(textFont(style));
    setTextFormat(Qt::PlainText);
    applyColor();
}

void SecondaryLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // setPalette sends this same event while applyColor is still running; without the flag the two
    // would call each other endlessly.
    if (event->type() == QEvent::PaletteChange && !applying_)
        applyColor();
}

void SecondaryLabel::applyColor() {
    applying_ = true;
    const QPalette inherited = parentWidget() ? parentWidget()->palette() : palette();
    QPalette p = inherited;
    p.setColor(QPalette::WindowText, secondaryColor(inherited));
    setPalette(p);
    applying_ = false;
}

} // namespace lanternmoth
