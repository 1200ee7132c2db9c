#pragma once
// An invisible widget that holds the keyboard focus for the impact graph and hands it every
// key press, Tab, arrows, Space, Return and Escape included, without letting any of them travel
// further (no focus change, no parent shortcut handling of plain keys).

#include <QWidget>

#include <functional>

class QKeyEvent;

namespace lanternmoth {

class KeyCatcher : public QWidget {
public:
    using KeyHandler = std::function<void(QKeyEvent*)>;

    explicit KeyCatcher(QWidget* parent = nullptr);

    /// Replaces the handler; an empty one swallows keys without effect.
    void setKeyHandler(KeyHandler handler) { onKeyDown_ = std::move(handler); }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    /// Claims the focus each time the graph comes on screen.
    void showEvent(QShowEvent* event) override;

private:
    KeyHandler onKeyDown_;
};

} // namespace lanternmoth
