#pragma once
// Finding and working the application's widgets the way a person would: clicks on buttons,
// keys into fields, answers to dialogs. Everything waits on the event loop, never sleeps blindly.

#include "AppTestSupport.h"

#include <QApplication>
#include <QString>
#include <QWidget>

#include <chrono>
#include <filesystem>

class QAbstractButton;

namespace lanternmoth::testing {

/// The visible button (push or tool) under `root` whose text is `text`, mnemonics ignored.
QAbstractButton* findButton(QWidget* root, const QString& text);
/// Waits (a new widget shows one turn of the event loop after it is made) for `findButton`.
QAbstractButton* waitForButton(QWidget* root, const QString& text);
/// Clicks the middle of `widget` with the left button.
void click(QWidget* widget);
/// Waits for a visible top-level window of type T (a dialog, the settings window).
template <typename T>
T* waitForWindow(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    T* found = nullptr;
    waitUntil(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
                    found = t;
            return found != nullptr;
        },
        timeout);
    return found;
}
/// Makes `window` the active one (there is no window manager under Xvfb to do it).
bool activate(QWidget* window);
/// Waits for the file dialog, types `name` into its name field (replacing what it proposes)
/// and presses Return; a folder's name first opens the folder, then Return chooses it.
bool answerFileDialog(const QString& name);
/// Waits for a message box and clicks its button `buttonText`; gives its title and its button
/// texts from left to right.
bool answerMessageBox(const QString& buttonText, QString* title = nullptr, QStringList* buttons = nullptr);
/// Clicks the entry `text` of the next pop-up menu to open. Menus run their own event loop
/// (the call that opens one returns only when it closes), so the click is arranged beforehand;
/// `*chosen` tells afterwards whether the entry was there.
void chooseFromNextMenu(const QString& text, bool* chosen);
/// Notes the entries of the next pop-up menu to open into `*entries` and closes it.
void closeNextMenu(QStringList* entries);

} // namespace lanternmoth::testing

