#pragma once
// How a node of the impact graph looks and how large it is, from the selection, the impact
// levels, the downstream callees, the search text and the pointer.

#include "graph/EdgeStyle.h"
#include "ImpactGraph.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <optional>
#include <set>
#include <string>

namespace lanternmoth {

struct NodeStyle {
    QColor fill;
    QColor stroke;
    double lineWidth = 0;
    /// Applied to both fill and stroke.
    double opacity = 1;

    bool operator==(const NodeStyle&) const = default;
};

struct NodeStyleContext {
    const std::optional<std::string>* selectedId = nullptr;
    const LevelIndex* levels = nullptr;
    const std::set<std::string>* downstream = nullptr;
    /// The graph's search text, already trimmed; empty highlights nothing.
    QString query;
    const std::optional<std::string>* hoveredId = nullptr;
    QColor accent;
    QColor secondary;
};

/// First match wins: selected, level 3, 2, 1, downstream, search hit, hovered, everything
/// else (dimmed while anything is selected).
NodeStyle nodeStyle(const std::string& id, const NodeStyleContext& context);

/// The look of a node that nothing picks out: gray, dimmed while any symbol is selected.
NodeStyle plainNodeStyle(bool anySelected);

/// Whether `id` contains the trimmed query, ignoring case; an empty query matches nothing.
bool isSearchHit(const std::string& id, const QString& trimmedQuery);

/// "small" 0.9, "large" 1.35, anything else 1.
double nodeSizeFactor(const QString& setting);
/// 24 × factor for the selected id, 18 × factor for any other.
double nodeRadius(const std::string& id, const std::optional<std::string>& selectedId, double factor);

enum class NodeLabel { none, inside, below };
/// Inside when selected or from 54 points on, below from 38 up to 54, else none.
NodeLabel nodeLabelPlacement(bool selected, double size);
/// The widest the inside label may be: size − 10, at least 28.
double insideLabelWidth(double size);
/// The frame of the label below: three times the size, at most 140.
double belowLabelWidth(double size);

/// The outline of a node of `kind` filling `rect`: circle, diamond, rounded square or
/// flat-topped hexagon.
QPainterPath nodePath(SymbolKind kind, const QRectF& rect);

} // namespace lanternmoth
