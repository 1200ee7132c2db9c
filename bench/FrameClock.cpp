/*
 * Measures frames by noting two moments on one clock: an event filter records when the view's
 * paint event arrives, and the frameSwapped signal records the swap. To time a frame, an update is
 * requested and the event loop runs until the swap mark appears, so the caller must be on the
 * thread whose loop delivers both.
 */
#include "FrameClock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace lanternmoth {

using Clock = std::chrono::steady_clock;

bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void spinFor(std::chrono::milliseconds duration) {
    spinUntil([] { return false; }, duration);
}

FrameClock::FrameClock(QOpenGLWidget& view) : view_(view) {
    clock_.start();
    view.installEventFilter(this);
    QObject::connect(&view, &QOpenGLWidget::frameSwapped, this, [this] { swappedAt_ = clock_.nsecsElapsed(); });
}

double FrameClock::frame() {
    // Cleared before the update, or the mark of an earlier swap would end the wait at once.
    swappedAt_ = -1;
    view_.update();
    spinUntil([this] { return swappedAt_ >= 0; }, std::chrono::seconds(5));
    view_.makeCurrent();
    QOpenGLContext::currentContext()->functions()->glFinish();
    view_.doneCurrent();
    return static_cast<double>(clock_.nsecsElapsed() - paintAt_) / 1e6;
}

bool FrameClock::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &view_ && event->type() == QEvent::Paint)
        paintAt_ = clock_.nsecsElapsed();
    // False passes the event on, so the view still paints.
    return false;
}

void FrameClock::whileAnimating(const std::function<bool()>& animating, std::vector<double>& into, int limit) {
    for (int i = 0; i < limit && animating(); ++i) {
        spinFor(std::chrono::milliseconds(16));
        into.push_back(frame());
    }
}

void reportFrames(std::ostream& out, const char* kind, std::vector<double> samples) {
    if (samples.empty())
        return;
    std::sort(samples.begin(), samples.end());
    // Nearest rank by rounding: for 60 samples, 0.95 * 59 + 0.5 = 56.55 picks index 56, and the
    // median picks index 30. An empty list would make size() - 1 wrap around, hence the return
    // above.
    const auto at = [&](double q) { return samples[static_cast<std::size_t>(q * (samples.size() - 1) + 0.5)]; };
    char line[160];
    std::snprintf(line, sizeof line, "%s median ms: %.3f p95 ms: %.3f\n", kind, at(0.5), at(0.95));
    out << line << std::flush;
}

} // namespace lanternmoth
