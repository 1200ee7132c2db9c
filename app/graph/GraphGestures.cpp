/*
 * Turns mouse, wheel and pinch events into pan, zoom and click actions. Within a drag or pinch,
 * each event gives the whole change since its start, applied to an anchor. The anchor is then read
 * back from the view's transform, so the actions must have updated that transform by the time they
 * return.
 */
#include "graph/GraphGestures.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace lanternmoth {
namespace {

constexpr double dragThreshold = 10;
constexpr double pinchThreshold = 0.01;
/// One notch of a mouse wheel with Ctrl magnifies by this much.
constexpr double wheelNotchMagnification = 1.1;

} // namespace

// The transform is held by reference and must outlive this object.
GraphGestures::GraphGestures(const ViewTransform& transform, Actions actions)
    : transform_(transform), actions_(std::move(actions)) {}

void GraphGestures::resetAnchors() {
    panAnchor_ = {};
    zoomAnchor_ = 1.0;
}

void GraphGestures::magnify(double magnification) {
    actions_.zoom(std::max(minimumZoom, std::min(maximumZoom, zoomAnchor_ * magnification)));
}

void GraphGestures::press(const QMouseEvent& event) {
    if (event.button() != Qt::LeftButton)
        return;
    pressAt_ = event.position();
    dragging_ = false;
}

bool GraphGestures::move(const QMouseEvent& event) {
    if (!pressAt_ || !(event.buttons() & Qt::LeftButton))
        return false;
    const QPointF translation = event.position() - *pressAt_;
    // Once set, this holds until release, so returning near the press point still pans. A move of
    // (6, 8) is exactly 10 long and starts a drag.
    dragging_ = dragging_ || std::hypot(translation.x(), translation.y()) >= dragThreshold;
    if (dragging_)
        actions_.pan(panAnchor_ + translation);
    return true;
}

void GraphGestures::release(const QMouseEvent& event) {
    if (event.button() != Qt::LeftButton || !pressAt_)
        return;
    if (dragging_)
        panAnchor_ = transform_.pan;
    else
        actions_.click(*pressAt_);
    pressAt_.reset();
    dragging_ = false;
}

void GraphGestures::wheel(QWheelEvent& event) {
    if (!(event.modifiers() & Qt::ControlModifier)) {
        event.ignore();
        return;
    }
    // Each wheel step is a whole magnification: it starts from the zoom the last one ended at.
    const double notches = event.angleDelta().y() / 120.0;
    // A delta of 240 is two notches and magnifies by 1.21; -120 gives about 0.91.
    magnify(std::pow(wheelNotchMagnification, notches));
    // Reading back the limited zoom lets a turn the other way act at once at a limit.
    zoomAnchor_ = transform_.zoom;
    event.accept();
}

void GraphGestures::pinch(const QNativeGestureEvent& event) {
    switch (event.gestureType()) {
    case Qt::BeginNativeGesture:
        pinch_ = 1.0;
        pinching_ = false;
        break;
    case Qt::ZoomNativeGesture:
        // Each event carries an increment, so they compound: 0.1 twice gives 1.21.
        pinch_ *= 1.0 + event.value();
        pinching_ = pinching_ || std::abs(pinch_ - 1.0) >= pinchThreshold;
        if (pinching_)
            magnify(pinch_);
        break;
    case Qt::EndNativeGesture:
        // A pinch that stayed under the threshold never zoomed, so the anchor stands.
        if (pinching_)
            zoomAnchor_ = transform_.zoom;
        pinching_ = false;
        break;
    default: break;
    }
}

} // namespace lanternmoth
