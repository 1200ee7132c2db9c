#pragma once
// Frame times of an OpenGL widget in a real window, and the event-loop waits the frame
// benchmarks are made of.

#include <QElapsedTimer>
#include <QObject>

#include <chrono>
#include <functional>
#include <iosfwd>
#include <vector>

class QOpenGLWidget;

namespace lanternmoth {

/// Runs the event loop until `done` holds or `limit` passes; returns whether it held.
bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);
void spinFor(std::chrono::milliseconds duration);

/// Times frames from the start of their paint to the end of their swap plus a glFinish, so
/// that the wait for the event loop to get round to painting (paced by the animation timer)
/// is left out and the work software OpenGL defers is left in.
class FrameClock : public QObject {
public:
    explicit FrameClock(QOpenGLWidget& view);

    /// One frame drawn, composed, swapped and finished; its time in milliseconds.
    double frame();
    /// Frames while `animating` holds, one each tick of 16 ms, at most `limit`.
    void whileAnimating(const std::function<bool()>& animating, std::vector<double>& into, int limit = 200);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QOpenGLWidget& view_;
    QElapsedTimer clock_;
    qint64 paintAt_ = 0;
    qint64 swappedAt_ = -1;
};

/// Prints "KIND median ms: X p95 ms: Y"; nothing without samples.
void reportFrames(std::ostream& out, const char* kind, std::vector<double> samples);

} // namespace lanternmoth
