/*
 * Shows a number in a label and turns button clicks into requests for a neighbouring value. A
 * click does not change value_: step() emits the wanted number, and the display moves when the
 * owner answers with setValue.
 */
#include "widgets/Stepper.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

namespace lanternmoth {

// The minimum must not exceed the maximum, since std::clamp is undefined for a reversed range.
Stepper::Stepper(int minimum, int maximum, QString labelFormat, QWidget* parent)
    : QWidget(parent), minimum_(minimum), maximum_(maximum), labelFormat_(std::move(labelFormat)), value_(minimum),
      label_(new QLabel(this)),
      down_(new QToolButton(this)), up_(new QToolButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(label_);
    layout->addSpacing(6);
    down_->setText(QStringLiteral("\u2212"));
    up_->setText(QStringLiteral("+"));
    for (QToolButton* button : {down_, up_}) {
        // A held button keeps clicking, and each click counts from value_, so the number runs on
        // as long as the owner stores each step.
        button->setAutoRepeat(true);
        button->setFixedWidth(24);
        layout->addWidget(button);
    }
    layout->addStretch();
    connect(down_, &QToolButton::clicked, this, [this] { step(-1); });
    connect(up_, &QToolButton::clicked, this, [this] { step(+1); });
    reserveLabelWidth();
    setValue(minimum);
}

void Stepper::setValue(std::int64_t value) {
    value_ = static_cast<int>(std::clamp<std::int64_t>(value, minimum_, maximum_));
    // The label gets the unclamped value. In a range of 1 to 10, setValue(25) shows 25 but keeps
    // 10, so up is disabled and down asks for 9.
    label_->setText(labelFormat_.arg(value));
    down_->setEnabled(value_ > minimum_);
    up_->setEnabled(value_ < maximum_);
}

void Stepper::reserveLabelWidth() {
    const QFontMetrics metrics(label_->font());
    // Measures each value in the range, as digits may differ in width and the longest number need
    // not be the widest.
    int widest = 0;
    for (int value = minimum_; value <= maximum_; ++value)
        widest = std::max(widest, metrics.horizontalAdvance(labelFormat_.arg(value)));
    label_->setMinimumWidth(widest);
}

void Stepper::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        reserveLabelWidth();
}

void Stepper::step(int delta) {
    const int next = std::clamp(value_ + delta, minimum_, maximum_);
    if (next != value_)
        emit stepped(next);
}

} // namespace lanternmoth
