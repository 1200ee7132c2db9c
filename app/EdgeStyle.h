#pragma once
// How a call edge of the impact graph looks: its colour, width, opacity and arrowhead, and the
// bow of its curve.

#include "Diff/ProjectDiff.h"

#include <QColor>
#include <QPointF>

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace lanternmoth {

struct EdgeStyle {
    QColor color;
    double lineWidth = 0;
    double opacity = 0;
    bool showArrow = false;
    double arrowSize = 0;

    bool operator==(const EdgeStyle&) const = default;
};

/// Symbol id to its impact level, flattened from the store's levels for lookups per edge.
using LevelIndex = std::unordered_map<std::string, std::int64_t>;

/// Everything an edge's style depends on besides its two ends.
struct EdgeStyleContext {
    bool diffModeEnabled = false;
    const std::unordered_set<ProjectDiffResult::Edge>* diffAddedEdges = nullptr;
    const std::optional<std::string>* selectedId = nullptr;
    const std::set<std::string>* downstream = nullptr;
    const LevelIndex* levels = nullptr;
    /// The "edgeOpacity" setting as stored; brought into 0.3 to 1.0 here.
    double edgeOpacityPref = 0.55;
    QColor secondary;
};

/// First match wins: an added edge in diff mode, then the selected symbol's call to a callee,
/// then the secondary colour weighted by the nearer impact level of the two ends.
EdgeStyle edgeStyle(const std::string& from, const std::string& to, const EdgeStyleContext& context);

/// The arrowhead's opacity: a little more than the line's, at most 1.
double arrowOpacity(const EdgeStyle& style);

/// Fixes the side and size of an edge's bow; stable within a run, seeded afresh per process.
std::int64_t edgeSeed(const std::string& from, const std::string& to);
/// The seed from the two ids' hashes: (from × 31) XOR to, negated when negative, computed
/// without signed overflow; the one value without a negation gives 0.
std::int64_t edgeSeedFromHashes(std::uint64_t fromHash, std::uint64_t toHash);

/// The control point of the quadratic curve from `a` to `b`: the midpoint moved 10, 20 or 30
/// points along the edge's normal, to the side the seed picks.
QPointF edgeControlPoint(QPointF a, QPointF b, std::int64_t seed);

/// The triangle of an arrowhead with its tip at `tip`, pointing away from `from`, `size` long
/// and 1.1 × `size` wide at its base: tip, one base corner, the other.
std::array<QPointF, 3> arrowHead(QPointF tip, QPointF from, double size);

} // namespace lanternmoth
