#pragma once
// The welcome card over the whole window: a dimmed backdrop, the title, four tips and "Got it",
// which Return presses while the card shows.

#include <QStringList>
#include <QWidget>

#include <functional>

class QPushButton;

namespace lanternmoth {

class OnboardingView : public QWidget {
    Q_OBJECT
public:
    /// The tips in the order the card shows them.
    static const QStringList& tips();

    OnboardingView(std::function<void()> onGotIt, QWidget* parent = nullptr);
    QPushButton* gotItButton() const { return gotIt_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void placeCard();

    QWidget* card_;
    QPushButton* gotIt_;
};

} // namespace lanternmoth
