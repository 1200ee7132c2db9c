#pragma once
// The graph's short animations besides the node glides: the selection pulse, the hover look
// and enlargement of nodes, and the tooltip's fade and move. Advanced by the view's ticker;
// every value read here is already eased.

#include <QPointF>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lanternmoth {

class GraphAnimations {
public:
    static constexpr double pulseSeconds = 0.35;
    static constexpr double hoverScaleSeconds = 0.14;
    static constexpr double hoverStyleSeconds = 0.12;

    /// The selection changed: the pulse restarts at 1.
    void startPulse();
    /// 1 right after a selection change, easing out to 0 over 0.35 s.
    double selectionPulse() const { return pulse_; }

    /// Moves the hover; `tooltipCenter` is where the tooltip is shown now, the start of its
    /// move to the new node. Returns whether the hovered id changed.
    bool setHovered(std::optional<std::string> id, QPointF tooltipCenter);
    const std::optional<std::string>& hoveredId() const { return hovered_; }

    /// How far a node has taken on its hovered look and its enlargement, 0 to 1.
    struct HoverLook {
        double style = 0;
        double scale = 0;
    };
    HoverLook hoverLook(const std::string& id) const;
    /// The nodes that are hovered or still fading back.
    std::vector<std::string> hoverAnimatedIds() const;

    /// The node the tooltip shows (the hovered one, or the last one while it fades out).
    const std::optional<std::string>& tooltipId() const { return tooltip_.id; }
    double tooltipOpacity() const;
    /// The tooltip's centre on its way from where it was to `target`.
    QPointF tooltipCenter(QPointF target) const;

    /// Steps every animation; returns whether any still runs.
    bool advance(double seconds);

private:
    struct HoverFade {
        double scale = 0;
        double style = 0;
        bool entering = true;
    };
    struct Tooltip {
        std::optional<std::string> id;
        double opacity = 0;
        bool showing = false;
        QPointF moveFrom;
        double move = 1;
    };

    double pulseElapsed_ = pulseSeconds;
    double pulse_ = 0;
    std::optional<std::string> hovered_;
    std::map<std::string, HoverFade> fades_;
    Tooltip tooltip_;
};

} // namespace lanternmoth
