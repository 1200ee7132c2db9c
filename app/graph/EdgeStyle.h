#pragma once
// How a call edge of the impact graph looks: its colour, width, opacity and arrowhead, and the
// bow of its curve.

#include "settings/PreferencesManager.h"

#include <QColor>
#include <QPointF>

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

namespace lanternmoth {

struct EdgeStyle {
    QColor color;
    double lineWidth = 0;
    double opacity = 0;
    bool showArrow = false;
    double arrowSize = 0;

    bool operator==(const EdgeStyle&) const = default;
};

/// `color` with its alpha multiplied by `factor`.
QColor withOpacity(QColor color, double factor);

/// Symbol id to its impact level, flattened from the store's levels for lookups per edge.
using LevelIndex = std::unordered_map<std::string, std::int64_t>;

/// What an edge's style needs to know of one of its ends; worked out once per symbol, not once
/// per edge.
struct EdgeEnd {
    bool selected = false;
    std::optional<std::int64_t> level;
    /// The selected symbol calls it directly.
    bool downstream = false;
};

EdgeEnd edgeEnd(const std::string& id, const std::optional<std::string>& selectedId, const LevelIndex& levels,
                const std::set<std::string>& downstream);

struct EdgeStyleSettings {
    /// The "edgeOpacity" setting as stored; brought into the drawn range here, the default when
    /// it is not a finite number.
    double edgeOpacityPref = PreferencesManager::defaultEdgeOpacity;
    QColor secondary;
};

/// First match wins: an edge added since the baseline while diff mode is on (`addedInDiff`),
/// then the selected symbol's call to a callee, then the secondary colour weighted by the
/// nearer impact level of the two ends.
EdgeStyle edgeStyle(const EdgeEnd& from, const EdgeEnd& to, bool addedInDiff, const EdgeStyleSettings& settings);

/// The arrowhead's opacity: a little more than the line's, at most 1.
double arrowOpacity(const EdgeStyle& style);

/// The per-process seeded hash of an id that edge seeds are made from.
std::uint64_t edgeIdHash(const std::string& id);
/// Fixes the side and size of an edge's bow from the two ids' hashes (stable within a run,
/// seeded afresh per process): (from × 31) XOR to, negated when negative, computed without
/// signed overflow; the one value without a negation gives 0.
std::int64_t edgeSeedFromHashes(std::uint64_t fromHash, std::uint64_t toHash);

/// The control point of the quadratic curve from `a` to `b`: the midpoint moved 10, 20 or 30
/// points along the edge's normal, to the side the seed picks.
QPointF edgeControlPoint(QPointF a, QPointF b, std::int64_t seed);

/// The triangle of an arrowhead with its tip at `tip`, pointing away from `from`, `size` long
/// and 1.1 × `size` wide at its base: tip, one base corner, the other.
std::array<QPointF, 3> arrowHead(QPointF tip, QPointF from, double size);

} // namespace lanternmoth
