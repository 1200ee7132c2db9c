/*
 * Decides how an edge looks and where it runs. Each end is first reduced to its selection, level
 * and downstream state, and the two ends together give colour, width and opacity. Separately, the
 * hashes of both ids are mixed into a seed that picks the curve's bend, so an edge keeps its shape
 * while its ends move.
 */
#include "graph/EdgeStyle.h"

#include "widgets/AppStyle.h"
#include "settings/PreferencesManager.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

namespace lanternmoth {
namespace {

double length(QPointF d) { return std::hypot(d.x(), d.y()); }

} // namespace

QColor withOpacity(QColor color, double factor) {
    color.setAlphaF(static_cast<float>(color.alphaF() * factor));
    return color;
}

EdgeEnd edgeEnd(const std::string& id, const std::optional<std::string>& selectedId, const LevelIndex& levels,
                const std::set<std::string>& downstream) {
    const auto level = levels.find(id);
    return {selectedId && id == *selectedId, level == levels.end() ? std::nullopt : std::optional(level->second),
            downstream.contains(id)};
}

EdgeStyle edgeStyle(const EdgeEnd& from, const EdgeEnd& to, bool addedInDiff, const EdgeStyleSettings& settings) {
    // The first match wins: an edge added in the diff stays green even when it leaves the selected
    // symbol.
    if (addedInDiff)
        return {NamedColor::green, 2.0, 0.95, true, 7.0};
    if (from.selected && to.downstream)
        return {NamedColor::blue, 2.1, 0.8, true, 7.0};

    // 99 stands for no level, so the end that has one decides: level 2 and none give width 1.8.
    const std::int64_t level = std::min(from.level.value_or(99), to.level.value_or(99));
    const bool touchesDownstream = from.downstream || to.downstream;
    double width = touchesDownstream ? 1.4 : 0.8;
    if (level == 1)
        width = 2.6;
    else if (level == 2)
        width = 1.8;
    else if (level == 3)
        width = 1.2;
    // Tests whether a level is present, so level 0 counts too.
    const bool active = from.selected || to.selected || from.level || to.level || touchesDownstream;
    const double base = PreferencesManager::clampedEdgeOpacity(settings.edgeOpacityPref);
    return {settings.secondary, width, base * (active ? 0.55 : 0.12), active, 6.5};
}

double arrowOpacity(const EdgeStyle& style) { return std::min(style.opacity + 0.15, 1.0); }

std::uint64_t edgeIdHash(const std::string& id) {
    // The global seed is the same throughout a run but may differ between runs, and the bends with
    // it.
    return qHash(QByteArrayView(id.data(), static_cast<qsizetype>(id.size())), QHashSeed::globalSeed());
}


std::int64_t edgeSeedFromHashes(std::uint64_t fromHash, std::uint64_t toHash) {
    // Multiplying one side only makes the result depend on the edge's direction.
    const std::uint64_t h = (fromHash * 31u) ^ toHash;
    constexpr std::uint64_t signBit = std::uint64_t{1} << 63;
    // This value's magnitude, 2^63, does not fit in a signed 64-bit integer.
    if (h == signBit)
        return 0;
    return static_cast<std::int64_t>((h & signBit) ? ~h + 1 : h);
}

QPointF edgeControlPoint(QPointF a, QPointF b, std::int64_t seed) {
    const QPointF d = b - a;
    const double len = std::max(length(d), 0.001);
    // The seed must not be negative, or the remainder could be too. From (0, 0) to (100, 0), seed
    // 4 bends by 20 on the positive side, giving (50, 20).
    const double bend = static_cast<double>(seed % 3 + 1) * 10.0;
    const double side = seed % 2 == 0 ? 1.0 : -1.0;
    return {(a.x() + b.x()) * 0.5 + (-d.y() / len) * bend * side, (a.y() + b.y()) * 0.5 + (d.x() / len) * bend * side};
}

std::array<QPointF, 3> arrowHead(QPointF tip, QPointF from, double size) {
    const QPointF d = tip - from;
    // If both points coincide, the direction is zero and all three corners fall on the tip.
    const double len = std::max(length(d), 0.001);
    const QPointF u = d / len;
    const QPointF base = tip - u * size;
    // Size 7 from (0, 0) to (10, 0) gives (10, 0), (3, 3.85) and (3, -3.85).
    const QPointF n = QPointF(-u.y(), u.x()) * size * 0.55;
    return {tip, base + n, base - n};
}

} // namespace lanternmoth
