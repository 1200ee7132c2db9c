/*
 * Progress is kept linear and eased when read, except the pulse, which `advance` stores already
 * eased. `startPulse` and `setHovered` set starting points and directions; `advance` then moves
 * the values by the elapsed seconds and tells the caller whether to keep stepping.
 */
#include "graph/GraphAnimations.h"

#include <QEasingCurve>

#include <algorithm>

namespace lanternmoth {
namespace {

double easeInOut(double t) { return QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(std::clamp(t, 0.0, 1.0)); }
double easeOut(double t) { return QEasingCurve(QEasingCurve::OutQuad).valueForProgress(std::clamp(t, 0.0, 1.0)); }

// The clamp makes progress land exactly on 0 or 1, which the end tests in `advance` rely on. A
// step of 0.016 s over 0.14 s adds about 0.114, so the ninth step reaches 1.
double stepToward(double value, bool up, double step) { return std::clamp(up ? value + step : value - step, 0.0, 1.0); }

} // namespace

void GraphAnimations::startPulse() {
    pulseElapsed_ = 0;
    pulse_ = 1;
}

bool GraphAnimations::setHovered(std::optional<std::string> id, QPointF tooltipCenter) {
    if (id == hovered_)
        return false;
    if (hovered_)
        fades_[*hovered_].entering = false;
    if (id) {
        // A node hovered again while fading back still has its entry, so it grows from its present
        // progress instead of jumping to 0.
        fades_[*id].entering = true;
        // A tooltip on screen moves over to the new node; one that is not fades in there.
        const bool shown = tooltip_.opacity > 0;
        tooltip_.moveFrom = tooltipCenter;
        tooltip_.move = shown ? 0.0 : 1.0;
        tooltip_.id = id;
    }
    tooltip_.showing = id.has_value();
    hovered_ = std::move(id);
    return true;
}

GraphAnimations::HoverLook GraphAnimations::hoverLook(const std::string& id) const {
    const auto fade = fades_.find(id);
    if (fade == fades_.end())
        return {};
    return {easeInOut(fade->second.style), easeInOut(fade->second.scale)};
}

std::vector<std::string> GraphAnimations::hoverAnimatedIds() const {
    std::vector<std::string> ids;
    for (const auto& entry : fades_)
        ids.push_back(entry.first);
    return ids;
}

double GraphAnimations::tooltipOpacity() const { return easeInOut(tooltip_.opacity); }

QPointF GraphAnimations::tooltipCenter(QPointF target) const {
    return tooltip_.moveFrom + (target - tooltip_.moveFrom) * easeInOut(tooltip_.move);
}

bool GraphAnimations::advance(double dt) {
    bool running = false;
    if (pulseElapsed_ < pulseSeconds) {
        pulseElapsed_ += dt;
        // Halfway, at 0.175 s, the eased progress is 0.75 and the pulse 0.25.
        pulse_ = pulseElapsed_ >= pulseSeconds ? 0.0 : 1.0 - easeOut(pulseElapsed_ / pulseSeconds);
        running = true;
    }
    for (auto it = fades_.begin(); it != fades_.end();) {
        HoverFade& fade = it->second;
        fade.scale = stepToward(fade.scale, fade.entering, dt / hoverScaleSeconds);
        fade.style = stepToward(fade.style, fade.entering, dt / hoverStyleSeconds);
        // Style reaches 0 before scale, which takes longer, so the entry must wait for both.
        if (!fade.entering && fade.scale <= 0 && fade.style <= 0) {
            it = fades_.erase(it);
            continue;
        }
        // A fully entered node stays in the map while hovered but no longer keeps the animation
        // running.
        running = running || !fade.entering || fade.scale < 1 || fade.style < 1;
        ++it;
    }
    const double tooltipStep = dt / hoverStyleSeconds;
    tooltip_.opacity = stepToward(tooltip_.opacity, tooltip_.showing, tooltipStep);
    tooltip_.move = stepToward(tooltip_.move, true, tooltipStep);
    running = running || (tooltip_.showing ? tooltip_.opacity < 1 : tooltip_.opacity > 0) || tooltip_.move < 1;
    return running;
}

} // namespace lanternmoth
