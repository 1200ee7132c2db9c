#pragma once
// Lets a window's own Ctrl shortcuts win over a focused widget's binding of the same keys: on
// X11 a text field takes Ctrl+E for "end of line", which would leave Ctrl+E (Export) dead
// whenever the filter or the graph's search field has the focus. Keys the window does not
// claim keep their meaning in the widget (Ctrl+A, Ctrl+C, Ctrl+Backspace, …).

#include <QObject>

class QKeyEvent;
class QWidget;

namespace lanternmoth {

class WindowShortcutPriority : public QObject {
public:
    /// Watches the key presses of every widget inside `window` for as long as both live.
    explicit WindowShortcutPriority(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Whether an enabled action or shortcut of the window is bound to this key press.
    bool claimedByWindow(const QKeyEvent& key) const;

    QWidget* window_;
};

} // namespace lanternmoth
