#pragma once
// Typing into a window the way the platform delivers keys, so shortcuts take part too.

#include <QString>
#include <QWindow>

// Exported by Qt Gui for its test library: delivers a key event synchronously through the
// whole input path (shortcut map included).
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                                    const QString& text = QString(), bool autorep = false, ushort count = 1);

namespace lanternmoth::testing {

/// Presses and releases `key` in `window`.
inline void pressKey(QWindow* window, int key, const QString& text = QString()) {
    qt_handleKeyEvent(window, QEvent::KeyPress, key, Qt::NoModifier, text);
    qt_handleKeyEvent(window, QEvent::KeyRelease, key, Qt::NoModifier, text);
}

} // namespace lanternmoth::testing
