/*
 * Checks a widget that takes keyboard input in place of Qt's usual handling. Key presses are sent
 * straight to the widget, and the accepted flag shows whether they were swallowed. The focus test
 * puts it beside a line edit and follows which of the two the window counts as focused.
 */
#include "widgets/KeyCatcher.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace lanternmoth {
namespace {

/// Sends a press and reports whether anyone accepted it.
bool press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    // A new event starts out accepted, so the flag is cleared to make a true result come from a
    // receiver.
    event.setAccepted(false);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}

TEST(KeyCatcher, HandsEveryKeyToTheHandlerOnceAndSwallowsIt) {
    KeyCatcher catcher;
    std::vector<int> keys;
    catcher.setKeyHandler([&](QKeyEvent* event) { keys.push_back(event->key()); });
    // Tab and Backtab matter most here, since QWidget normally spends them on moving the focus
    // before a key handler sees them. Backtab carries Shift, as it does when typed.
    for (int key : {Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Return, Qt::Key_Escape, Qt::Key_Space, Qt::Key_Left, Qt::Key_A})
        EXPECT_TRUE(press(&catcher, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier));
    EXPECT_EQ(keys, (std::vector<int>{Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Return, Qt::Key_Escape, Qt::Key_Space,
                                      Qt::Key_Left, Qt::Key_A}));
}

TEST(KeyCatcher, WithoutHandlerKeysAreSwallowed) {
    KeyCatcher catcher;
    EXPECT_TRUE(press(&catcher, Qt::Key_Tab));
    EXPECT_TRUE(press(&catcher, Qt::Key_Up));
}

TEST(KeyCatcher, TakesTheFocusWhenShownAndGivesItToAClickedField) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    auto* catcher = new KeyCatcher(&window);
    layout->addWidget(field);
    layout->addWidget(catcher);
    window.show();
    QApplication::setActiveWindow(&window);
    // Asks the window for its own focus child, which is kept even if the platform does not make
    // the window active.
    EXPECT_EQ(window.focusWidget(), catcher);
    // A person clicking the field moves the focus there; the catcher does not take it back
    // until the graph comes on screen again.
    field->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(window.focusWidget(), field);
    catcher->hide();
    catcher->show();
    EXPECT_EQ(window.focusWidget(), catcher);
}

} // namespace
} // namespace lanternmoth
