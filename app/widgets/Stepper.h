#pragma once
// A label followed by a pair of step buttons over a closed range of whole numbers. It shows the
// value it is given and asks for the neighbouring value; its owner stores it (or not). The label
// keeps the width of its widest value, so the buttons stay put as the number changes.

#include <QString>
#include <QWidget>

#include <cstdint>

class QLabel;
class QToolButton;

namespace lanternmoth {

class Stepper : public QWidget {
    Q_OBJECT
public:
    /// `labelFormat` holds the number as "%1", e.g. "Max depth: %1".
    Stepper(int minimum, int maximum, QString labelFormat, QWidget* parent = nullptr);

    /// Shows `value` in the label as it is and steps from it brought into the range.
    void setValue(std::int64_t value);
    int value() const { return value_; }
    QLabel* label() const { return label_; }
    QToolButton* decrementButton() const { return down_; }
    QToolButton* incrementButton() const { return up_; }

signals:
    /// One step from the shown value, always within the range.
    void stepped(int newValue);

protected:
    void changeEvent(QEvent* event) override;

private:
    void step(int delta);
    void reserveLabelWidth();

    const int minimum_;
    const int maximum_;
    const QString labelFormat_;
    int value_;
    QLabel* label_;
    QToolButton* down_;
    QToolButton* up_;
};

} // namespace lanternmoth
