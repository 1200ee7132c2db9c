/*
 * Drives widgets through simulated mouse and key events while the event loop keeps running.
 * Lookups return null and dialog helpers return false when a wait runs out, so the caller decides
 * how the test fails. Dialogs and message boxes are answered after they have opened, but the two
 * menu helpers must be called before the action that opens the menu: they leave a timer behind
 * that acts from inside the menu's own event loop.
 */
#include "WindowDriver.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <memory>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace lanternmoth::testing {

using namespace std::chrono_literals;

QAbstractButton* findButton(QWidget* root, const QString& text) {
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        QString label = button->text();
        // Drops every ampersand, so "&Save" matches "Save"; a doubled one, which Qt shows as a
        // literal "&", disappears as well.
        label.remove(QLatin1Char('&'));
        if (label == text && button->isVisible())
            return button;
    }
    return nullptr;
}

QAbstractButton* waitForButton(QWidget* root, const QString& text) {
    QAbstractButton* found = nullptr;
    waitUntil([&] { return (found = findButton(root, text)) != nullptr; }, 5s);
    return found;
}

void click(QWidget* widget) {
    if (!widget) {
        // Records a failure without ending the test, so the result of waitForButton can be passed
        // straight in, null included.
        ADD_FAILURE() << "nothing to click";
        return;
    }
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

bool activate(QWidget* window) {
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

bool answerFileDialog(const QString& name) {
    // A QPointer turns null if the dialog is deleted while events are processed, which the waits
    // below rely on.
    QPointer<QFileDialog> dialog = waitForWindow<QFileDialog>();
    if (!dialog || !activate(dialog))
        return false;
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!field)
        return false;
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, name);
    QTest::keyClick(field, Qt::Key_Return);
    // Ends when the dialog has closed or when it has moved into the folder. dirName() is only the
    // last part of a path, so a folder must be given by its plain name.
    if (!waitUntil([&] { return !dialog || !dialog->isVisible() || dialog->directory().dirName() == name; }, 10s))
        return false;
    if (dialog && dialog->isVisible()) {
        // A folder's name opened the folder; with the field empty, Return now chooses it.
        waitUntil([&] { return field->text().isEmpty(); }, 2s);
        // Clears the field even if the wait above ran out, since leftover text would be taken as
        // part of the answer.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClick(field, Qt::Key_Return);
    }
    return waitUntil([&] { return !dialog || !dialog->isVisible(); }, 10s);
}

bool answerMessageBox(const QString& buttonText, QString* title, QStringList* buttons) {
    QPointer<QMessageBox> box = waitForWindow<QMessageBox>();
    if (!box)
        return false;
    // Title and texts are filled in before the button is looked up, so the caller has them even
    // when `buttonText` is not found.
    if (title)
        *title = box->windowTitle();
    if (buttons) {
        QList<QAbstractButton*> row = box->buttons();
        // buttons() does not promise the order on screen, so the global x position decides. The
        // texts keep their ampersands, unlike the comparison in findButton.
        std::sort(row.begin(), row.end(), [](auto* a, auto* b) { return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x(); });
        buttons->clear();
        for (QAbstractButton* button : row)
            *buttons << button->text();
    }
    QAbstractButton* button = findButton(box, buttonText);
    if (!button)
        return false;
    click(button);
    return waitUntil([&] { return !box || !box->isVisible(); }, 5s);
}

namespace {

/// Hands the next pop-up menu to open to `use`, polling for it for about five seconds.
void whenNextMenuOpens(std::function<void(QMenu*)> use) {
    // Each pending timer holds the poll; the poll itself holds only a weak reference, so it is
    // freed once it stops.
    auto poll = std::make_shared<std::function<void(int)>>();
    *poll = [use = std::move(use), weak = std::weak_ptr(poll)](int triesLeft) {
        // Another kind of pop-up fails the cast and the polling goes on. lock() succeeds because
        // the timer callback now running holds the poll.
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            use(menu);
        else if (triesLeft > 0)
            QTimer::singleShot(20, [self = weak.lock(), triesLeft] { (*self)(triesLeft - 1); });
    };
    // 250 further tries at 20 ms each make the five seconds; after that the poll ends silently and
    // `use` is never called.
    QTimer::singleShot(20, [poll] { (*poll)(250); });
}

} // namespace

void chooseFromNextMenu(const QString& text, bool* chosen) {
    *chosen = false;
    // `chosen` is kept as a bare pointer, so the variable must outlive the polling; it stays false
    // if no menu opens.
    whenNextMenuOpens([text, chosen](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                *chosen = true;
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        }
        // Without a match the menu still has to close, or the call that opened it would not
        // return.
        menu->close();
    });
}

void closeNextMenu(QStringList* entries) {
    entries->clear();
    whenNextMenuOpens([entries](QMenu* menu) {
        // A separator is an action too and normally adds an empty string.
        for (QAction* action : menu->actions())
            *entries << action->text();
        menu->close();
    });
}

} // namespace lanternmoth::testing
