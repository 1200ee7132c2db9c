/*
 * Works out how a graph node looks from values passed in, keeping no state between calls. The
 * colours come from a chain of early returns, so a test is reached only when those before it
 * failed, and the plain gray look is what remains at the end. Size, label and outline are separate
 * small calculations that the caller combines.
 */
#include "graph/NodeStyle.h"

#include "widgets/AppStyle.h"

namespace lanternmoth {

bool isSearchHit(const std::string& id, const QString& trimmedQuery) {
    return !trimmedQuery.isEmpty() &&
           QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size())).contains(trimmedQuery, Qt::CaseInsensitive);
}

NodeStyle nodeStyle(const std::string& id, const NodeStyleContext& context) {
    // The four pointers in the context start out null and are followed here without a check, so
    // the caller has to set them before asking for a style. Only the optionals they point to may
    // be empty.
    const std::optional<std::string>& selected = *context.selectedId;
    if (selected && id == *selected)
        return {NamedColor::red, Qt::white, 4.0, 1};
    if (const auto it = context.levels->find(id); it != context.levels->end()) {
        // A level outside 1 to 3 leaves the switch without a style, and the node still gets its
        // chance as a downstream, search or hover match.
        switch (it->second) {
        case 3: return {NamedColor::green, NamedColor::green, 1.8, 1};
        case 2: return {NamedColor::yellow, NamedColor::yellow, 2.2, 1};
        case 1: return {NamedColor::orange, NamedColor::orange, 3.0, 1};
        default: break;
        }
    }
    if (context.downstream->contains(id))
        return {withOpacity(NamedColor::blue, 0.5), NamedColor::blue, 1.5, 0.65};
    if (isSearchHit(id, context.query))
        return {withOpacity(context.accent, 0.25), context.accent, 2.5, 1};
    const std::optional<std::string>& hovered = *context.hoveredId;
    if (hovered && id == *hovered)
        return {withOpacity(context.secondary, 0.15), context.secondary, 2.0, 1};
    return plainNodeStyle(selected.has_value());
}

NodeStyle plainNodeStyle(bool anySelected) { return {NamedColor::gray, NamedColor::gray, 1.0, anySelected ? 0.15 : 1.0}; }

double nodeSizeFactor(const QString& setting) {
    if (setting == QLatin1String("small"))
        return 0.9;
    if (setting == QLatin1String("large"))
        return 1.35;
    return 1.0;
}

double nodeRadius(const std::string& id, const std::optional<std::string>& selectedId, double factor) {
    // With the "large" factor 1.35 the selected node gets 32.4 and any other 24.3.
    return factor * (selectedId && id == *selectedId ? 24.0 : 18.0);
}

NodeLabel nodeLabelPlacement(bool selected, double size) {
    if (selected || size >= 54.0)
        return NodeLabel::inside;
    return size >= 38.0 ? NodeLabel::below : NodeLabel::none;
}

// The floor matters for a small selected node, whose label is inside at any size: at size 30 the
// margin would leave 20, so 28 is used.
double insideLabelWidth(double size) { return std::max(size - 10.0, 28.0); }

// The cap takes over just below size 47: size 40 gives 120, while size 50 would give 150 and is
// held at 140.
double belowLabelWidth(double size) { return std::min(size * 3.0, 140.0); }

QPainterPath nodePath(SymbolKind kind, const QRectF& r) {
    QPainterPath path;
    const double w = r.width();
    const double h = r.height();
    switch (kind) {
    case SymbolKind::function: path.addEllipse(r); break;
    case SymbolKind::method:
        path.moveTo(r.center().x(), r.top());
        path.lineTo(r.right(), r.center().y());
        path.lineTo(r.center().x(), r.bottom());
        path.lineTo(r.left(), r.center().y());
        path.closeSubpath();
        break;
    // Both corner radii come from the width, so the corners stay circular even in a rectangle that
    // is not square.
    case SymbolKind::component: path.addRoundedRect(r, 0.22 * w, 0.22 * w); break;
    case SymbolKind::classType:
        path.moveTo(r.left() + 0.25 * w, r.top());
        path.lineTo(r.left() + 0.75 * w, r.top());
        path.lineTo(r.left() + w, r.top() + 0.5 * h);
        path.lineTo(r.left() + 0.75 * w, r.top() + h);
        path.lineTo(r.left() + 0.25 * w, r.top() + h);
        path.lineTo(r.left(), r.top() + 0.5 * h);
        path.closeSubpath();
        break;
    }
    return path;
}

} // namespace lanternmoth
