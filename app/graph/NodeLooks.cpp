/*
 * Works out node appearance in two stages and hit-tests against the result. restyle stores a
 * resting look for each node, without hover; instance then lays the live hover and selection pulse
 * over that look. It has to run again after the scene's nodes, the picks or the search change,
 * because instance indexes the stored looks directly. nodeAt goes through the same size, offset
 * and scale as the drawing, so the pointer hits what is on the screen.
 */
#include "graph/NodeLooks.h"

#include "graph/GraphAnimations.h"
#include "graph/GraphOverlay.h"
#include "graph/GraphScene.h"

#include <algorithm>
#include <cmath>

namespace lanternmoth {
namespace {

constexpr double hoverScale = 1.12;

QColor mix(const QColor& a, const QColor& b, double t) {
    const auto lerp = [t](float x, float y) { return static_cast<float>(x + (y - x) * t); };
    return QColor::fromRgbF(lerp(a.redF(), b.redF()), lerp(a.greenF(), b.greenF()), lerp(a.blueF(), b.blueF()),
                            lerp(a.alphaF(), b.alphaF()));
}

} // namespace

NodeLooks::NodeLooks(const GraphScene& scene, const GraphAnimations& animations, NodePicks picks)
    : scene_(scene), animations_(animations), picks_(picks) {}

NodeStyleContext NodeLooks::context(const std::optional<std::string>* hoveredId) const {
    return {picks_.selectedId, picks_.levels, picks_.downstream, trimmedQuery_, hoveredId, accent_, secondary_};
}

void NodeLooks::restyle(const QString& trimmedQuery, const QColor& accent, const QColor& secondary) {
    trimmedQuery_ = trimmedQuery;
    accent_ = accent;
    secondary_ = secondary;
    const std::optional<std::string> noHover;
    // An empty hovered id keeps hover out of the stored looks; instance blends it in per frame, so
    // a hover needs no restyle.
    const NodeStyleContext context = this->context(&noHover);
    // Most nodes look alike; only those the selection, its levels or the search pick out are
    // looked at one by one. A node keeps the number of its look among the few there are.
    lookOf_.assign(scene_.nodes().size(), 0);
    // Look 0 is the plain one that every node starts with, and it depends on whether anything is
    // selected at all.
    looks_.assign(1, plainNodeStyle(selectedId().has_value()));
    const auto restyleNode = [&](int index, const std::string& id) {
        const NodeStyle style = nodeStyle(id, context);
        auto look = std::find(looks_.begin(), looks_.end(), style);
        if (look == looks_.end())
            look = looks_.insert(looks_.end(), style);
        // The index is stored in one byte, so the number of distinct looks must stay within 256.
        lookOf_[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(look - looks_.begin());
    };
    // Ids that the scene doesn't hold are skipped. A node reached by several of the passes below
    // gets the same look each time, since its style comes from the whole context and not from the
    // pass, so their order doesn't matter.
    const auto restyleId = [&](const std::string& id) {
        if (const auto index = scene_.indexOf(id))
            restyleNode(*index, id);
    };
    if (const auto& selected = selectedId())
        restyleId(*selected);
    for (const auto& [level, ids] : *picks_.impactLevels)
        for (const std::string& id : ids)
            restyleId(id);
    for (const std::string& id : *picks_.downstream)
        restyleId(id);
    if (!trimmedQuery_.isEmpty())
        for (int i = 0; i < static_cast<int>(lookOf_.size()); ++i)
            if (isSearchHit(scene_.id(i), trimmedQuery_))
                restyleNode(i, scene_.id(i));
}

double NodeLooks::radius(const std::string& id) const { return nodeRadius(id, selectedId(), sizeFactor_); }

// The pulse adds to the full width, not the radius: a radius of 24 with a pulse of 0.5 gives 48 +
// 4 = 52.
double NodeLooks::size(int index, bool live) const {
    const std::string& id = scene_.id(index);
    const bool selected = selectedId() == id;
    return 2 * radius(id) + (selected && live ? 8 * animations_.selectionPulse() : 0);
}

QPointF NodeLooks::shapeOffset(int index, double size) const {
    const bool selected = selectedId() == scene_.id(index);
    // A label under the node makes its column taller; the column, not the shape, is centred.
    return nodeLabelPlacement(selected, size) == NodeLabel::below ? QPointF(0, -belowLabelLift()) : QPointF();
}

NodeInstance NodeLooks::instance(int index, bool live) const {
    const std::string& id = scene_.id(index);
    const NodeStyle& style = looks_[lookOf_[static_cast<std::size_t>(index)]];
    const bool selected = selectedId() == id;
    // Without `live` the default hover look applies, which leaves out the animated enlargement.
    const GraphAnimations::HoverLook hover = live ? animations_.hoverLook(id) : GraphAnimations::HoverLook{};
    NodeInstance instance;
    instance.scale = 1.0 + (hoverScale - 1.0) * hover.scale;
    instance.size = size(index, live);
    // The offset is scaled too, so the node grows about its screen point and not about the shape's
    // own centre. nodeAt undoes exactly this.
    instance.center = scene_.shown(index) + shapeOffset(index, instance.size) * instance.scale;
    instance.kind = scene_.kind(index);
    instance.fill = withOpacity(style.fill, style.opacity);
    instance.stroke = withOpacity(style.stroke, style.opacity);
    instance.lineWidth = style.lineWidth;
    if (hover.style > 0) {
        // The style is worked out as if this node were the hovered one, then mixed in by the
        // animation's progress. Line widths of 1 and 2 at progress 0.25 give 1.25. Opacity is
        // applied before mixing, so alpha fades along with the colour.
        const std::optional<std::string> hovered = id;
        const NodeStyle hoverLook = nodeStyle(id, context(&hovered));
        instance.fill = mix(instance.fill, withOpacity(hoverLook.fill, hoverLook.opacity), hover.style);
        instance.stroke = mix(instance.stroke, withOpacity(hoverLook.stroke, hoverLook.opacity), hover.style);
        instance.lineWidth += (hoverLook.lineWidth - style.lineWidth) * hover.style;
    }
    instance.selectedGlow = selected ? 1.0 : 0.0;
    instance.hoverGlow = hover.style;
    return instance;
}

// This bounds the candidate search in nodeAt, so a larger radius, pulse, outline or glow elsewhere
// must be matched here or hits near the edge get lost. At size factor 1 the shape part is (28 + 2
// + 21 + 2) * 1.12 = 59.36, before the label's lift and height.
double NodeLooks::maxReach() const {
    // The largest square a node covers: the selected radius with its pulse, outline and glow.
    const double size = 48 * sizeFactor_ + 8;
    return (size * 0.5 + 2 + 3 * selectedGlowSigma + 2) * hoverScale + belowLabelLift() + belowLabelHeight() + 4;
}

std::optional<int> NodeLooks::nodeAt(QPointF point, const ViewTransform& transform) const {
    const std::vector<int> candidates = scene_.near(point, maxReach(), transform);
    // Walking backwards lets the last candidate win where nodes overlap.
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        const int index = *it;
        const double scale = instance(index, true).scale;
        const double size = this->size(index, true);
        // In the node's own frame, before the hover enlargement about the column's centre.
        const QPointF local = (point - scene_.shown(index)) / scale;
        const QPointF shape = shapeOffset(index, size);
        // The hit area is the full square, whatever the symbol's kind, so the corners around a
        // round shape count as well.
        if (std::abs(local.x() - shape.x()) <= size * 0.5 && std::abs(local.y() - shape.y()) <= size * 0.5)
            return index;
        // A non-zero vertical offset is the sign that the label sits below; other label placements
        // take no hits.
        if (shape.y() != 0 && belowLabelRect(shape, size).contains(local))
            return index;
    }
    return std::nullopt;
}

} // namespace lanternmoth
