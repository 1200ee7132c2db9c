#pragma once
// The impact graph's pointer gestures: a press is a click unless it moves 10 points, when it
// becomes a drag that pans; Ctrl with the wheel, and the pinch, zoom within the zoom limits. A
// drag, a wheel step and a pinch each start from the pan or zoom the last one ended at.

#include "graph/GraphPlacement.h"

#include <QPointF>

#include <functional>
#include <optional>

class QMouseEvent;
class QNativeGestureEvent;
class QWheelEvent;

namespace lanternmoth {

class GraphGestures {
public:
    /// What the gestures do to the view.
    struct Actions {
        std::function<void(QPointF pan)> pan;
        std::function<void(double zoom)> zoom;
        /// A press let go without a drag, at the point it was pressed.
        std::function<void(QPointF at)> click;
    };

    /// Reads the pan and zoom that gestures end at from `transform`.
    GraphGestures(const ViewTransform& transform, Actions actions);

    void press(const QMouseEvent& event);
    /// Pans while a press drags; returns whether the move belonged to a press.
    bool move(const QMouseEvent& event);
    void release(const QMouseEvent& event);
    /// Zooms with Ctrl and accepts the event; ignores it otherwise, for a parent to scroll.
    void wheel(QWheelEvent& event);
    void pinch(const QNativeGestureEvent& event);
    /// The next drag starts from no pan and the next zoom from 1.
    void resetAnchors();

private:
    void magnify(double magnification);

    const ViewTransform& transform_;
    Actions actions_;
    QPointF panAnchor_;
    double zoomAnchor_ = 1.0;
    std::optional<QPointF> pressAt_;
    bool dragging_ = false;
    double pinch_ = 1.0;
    bool pinching_ = false;
};

} // namespace lanternmoth
