/*
 * Works out how an edge is drawn from its two ids and the current selection, levels and diff.
 * edgeStyle tries its cases in order and returns at the first that fits. The curve is independent
 * of that: edgeSeed turns the ids into a number, and edgeControlPoint turns the number into a bow.
 */
#include "EdgeStyle.h"

#include "AppStyle.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

namespace lanternmoth {
namespace {

std::optional<std::int64_t> levelOf(const LevelIndex& levels, const std::string& id) {
    const auto it = levels.find(id);
    return it == levels.end() ? std::nullopt : std::optional(it->second);
}

double length(QPointF d) { return std::hypot(d.x(), d.y()); }

std::uint64_t idHash(const std::string& id) {
    return qHash(QByteArrayView(id.data(), static_cast<qsizetype>(id.size())), QHashSeed::globalSeed());
}

} // namespace

EdgeStyle edgeStyle(const std::string& from, const std::string& to, const EdgeStyleContext& context) {
    // diffAddedEdges may be null while diff mode is off. The other three pointers are dereferenced
    // below and must be set.
    if (context.diffModeEnabled && context.diffAddedEdges->contains(ProjectDiffResult::Edge{from, to}))
        return {NamedColor::green, 2.0, 0.95, true, 7.0};
    const std::optional<std::string>& selected = *context.selectedId;
    const std::set<std::string>& downstream = *context.downstream;
    if (selected && from == *selected && downstream.contains(to))
        return {NamedColor::blue, 2.1, 0.8, true, 7.0};

    const std::optional<std::int64_t> fromLevel = levelOf(*context.levels, from);
    const std::optional<std::int64_t> toLevel = levelOf(*context.levels, to);
    // An end without a level counts as 99, so the other end decides: 2 and none give 2. With no
    // level on either side the width set from touchesDownstream stays.
    const std::int64_t level = std::min(fromLevel.value_or(99), toLevel.value_or(99));
    const bool touchesDownstream = downstream.contains(from) || downstream.contains(to);
    double width = touchesDownstream ? 1.4 : 0.8;
    if (level == 1)
        width = 2.6;
    else if (level == 2)
        width = 1.8;
    else if (level == 3)
        width = 1.2;
    // Having a level is enough, whatever its value. At a setting of 0.55 an active edge gets
    // 0.3025 and any other 0.066.
    const bool active = (selected && (from == *selected || to == *selected)) || fromLevel || toLevel ||
                        touchesDownstream;
    const double base = std::clamp(context.edgeOpacityPref, 0.3, 1.0);
    return {context.secondary, width, base * (active ? 0.55 : 0.12), active, 6.5};
}

double arrowOpacity(const EdgeStyle& style) { return std::min(style.opacity + 0.15, 1.0); }

std::int64_t edgeSeed(const std::string& from, const std::string& to) {
    return edgeSeedFromHashes(idHash(from), idHash(to));
}

std::int64_t edgeSeedFromHashes(std::uint64_t fromHash, std::uint64_t toHash) {
    const std::uint64_t h = (fromHash * 31u) ^ toHash;
    constexpr std::uint64_t signBit = std::uint64_t{1} << 63;
    if (h == signBit)
        return 0;
    // ~h + 1 negates in unsigned arithmetic, so 2^64 - 5 becomes 5. The seed is never negative,
    // which keeps seed % 3 within 0 to 2.
    return static_cast<std::int64_t>((h & signBit) ? ~h + 1 : h);
}

QPointF edgeControlPoint(QPointF a, QPointF b, std::int64_t seed) {
    const QPointF d = b - a;
    // The floor avoids a division by zero when both ends coincide; the control point is then their
    // midpoint.
    const double len = std::max(length(d), 0.001);
    // Seed 4 gives a bend of 20 and side 1, so an edge from (0, 0) to (100, 0) gets its control
    // point at (50, 20).
    const double bend = static_cast<double>(seed % 3 + 1) * 10.0;
    const double side = seed % 2 == 0 ? 1.0 : -1.0;
    return {(a.x() + b.x()) * 0.5 + (-d.y() / len) * bend * side, (a.y() + b.y()) * 0.5 + (d.x() / len) * bend * side};
}

std::array<QPointF, 3> arrowHead(QPointF tip, QPointF from, double size) {
    const QPointF d = tip - from;
    const double len = std::max(length(d), 0.001);
    const QPointF u = d / len;
    const QPointF base = tip - u * size;
    const QPointF n = QPointF(-u.y(), u.x()) * size * 0.55;
    return {tip, base + n, base - n};
}

} // namespace lanternmoth
