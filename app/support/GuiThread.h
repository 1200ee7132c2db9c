#pragma once
// How a background job hands its result back: to the GUI thread, which alone changes what the
// window shows.

#include <QMetaObject>
#include <QObject>

#include <utility>

namespace lanternmoth {

/// Stops the program when called off the GUI thread. Every step that applies a background
/// result calls it first: applied anywhere else, a result would race with the views reading it.
void assertGuiThread();

/// Runs `apply` on `receiver`'s thread later; Qt drops the call if `receiver` is gone by then.
template <typename F>
void postTo(QObject* receiver, F&& apply) {
    QMetaObject::invokeMethod(receiver, std::forward<F>(apply), Qt::QueuedConnection);
}

} // namespace lanternmoth
