#pragma once
// A label followed by a pair of step buttons over a closed range of whole numbers. It shows the
// value it is given and asks for the neighbouring value; its owner stores it (or not).

#include <QWidget>

class QLabel;
class QToolButton;

namespace lanternmoth {

class Stepper : public QWidget {
    Q_OBJECT
public:
    Stepper(int minimum, int maximum, QWidget* parent = nullptr);

    /// Shows `value` (brought into the range) with `label`, e.g. "Max depth: 3".
    void setValue(int value, const QString& label);
    int value() const { return value_; }
    QLabel* label() const { return label_; }
    QToolButton* decrementButton() const { return down_; }
    QToolButton* incrementButton() const { return up_; }

signals:
    /// One step from the shown value, always within the range.
    void stepped(int newValue);

private:
    void step(int delta);

    const int minimum_;
    const int maximum_;
    int value_;
    QLabel* label_;
    QToolButton* down_;
    QToolButton* up_;
};

} // namespace lanternmoth
