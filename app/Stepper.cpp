/*
 * A label with a minus and a plus button for a whole number within fixed bounds. A click does not
 * change the value: step only emits the proposed one, and the owner accepts it by calling setValue
 * with a matching label.
 */
#include "Stepper.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

namespace lanternmoth {

Stepper::Stepper(int minimum, int maximum, QWidget* parent)
    : QWidget(parent), minimum_(minimum), maximum_(maximum), value_(minimum), label_(new QLabel(this)),
      down_(new QToolButton(this)), up_(new QToolButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(label_);
    layout->addSpacing(6);
    down_->setText(QStringLiteral("\u2212"));
    up_->setText(QStringLiteral("+"));
    for (QToolButton* button : {down_, up_}) {
        // Holding a button down repeats its clicked signal, and each repeat asks for one more
        // step.
        button->setAutoRepeat(true);
        button->setFixedWidth(24);
        layout->addWidget(button);
    }
    layout->addStretch();
    connect(down_, &QToolButton::clicked, this, [this] { step(-1); });
    connect(up_, &QToolButton::clicked, this, [this] { step(+1); });
    setValue(minimum, QString());
}

void Stepper::setValue(int value, const QString& label) {
    // No signal is sent from here, so a handler of stepped can call this without a loop.
    value_ = std::clamp(value, minimum_, maximum_);
    label_->setText(label);
    down_->setEnabled(value_ > minimum_);
    up_->setEnabled(value_ < maximum_);
}

void Stepper::step(int delta) {
    // With bounds 1 to 5 and a value of 5, a step up clamps 6 back to 5 and nothing is emitted.
    const int next = std::clamp(value_ + delta, minimum_, maximum_);
    if (next != value_)
        emit stepped(next);
}

} // namespace lanternmoth
