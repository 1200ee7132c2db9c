#include "window/WindowShortcutPriority.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>
#include <QWidget>

namespace lanternmoth {

WindowShortcutPriority::WindowShortcutPriority(QWidget* window) : QObject(window), window_(window) {
    // Only the application sees the shortcut check before the focused widget accepts it.
    qApp->installEventFilter(this);
}

bool WindowShortcutPriority::eventFilter(QObject* watched, QEvent* event) {
    // Filtering the check away leaves it unaccepted, so the shortcut fires instead of the
    // widget's own binding; the widget never sees the key.
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    const auto* widget = qobject_cast<QWidget*>(watched);
    const auto* key = static_cast<QKeyEvent*>(event);
    return widget && widget->window() == window_ && (key->modifiers() & Qt::ControlModifier) && claimedByWindow(*key);
}

bool WindowShortcutPriority::claimedByWindow(const QKeyEvent& key) const {
    const QKeySequence pressed(key.keyCombination());
    for (const QAction* action : window_->findChildren<QAction*>())
        if (action->isEnabled() && action->shortcuts().contains(pressed))
            return true;
    for (const QShortcut* shortcut : window_->findChildren<QShortcut*>())
        if (shortcut->isEnabled() && shortcut->keys().contains(pressed))
            return true;
    return false;
}

} // namespace lanternmoth
