/*
 * Takes key presses through two routes, event() for Tab and Shift+Tab and keyPressEvent for the
 * rest, and ends both in the same handler.
 */
#include "widgets/KeyCatcher.h"

#include <QKeyEvent>

namespace lanternmoth {

KeyCatcher::KeyCatcher(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

bool KeyCatcher::event(QEvent* event) {
    // Qt spends Tab and Shift+Tab on moving the focus before keyPressEvent would see them.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            // Returning here skips QWidget::event, which would move the focus.
            return true;
        }
    }
    return QWidget::event(event);
}

void KeyCatcher::keyPressEvent(QKeyEvent* event) {
    if (onKeyDown_)
        onKeyDown_(event);
    // Accepted after the handler has run, so even a handler that ignores the event cannot send it
    // on to the parent.
    event->accept();
}

void KeyCatcher::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

} // namespace lanternmoth
