#pragma once
// How each node of the impact graph is drawn (its colours, size and where its shape sits from
// its screen point) and which node lies under a point. It reads the scene, the animations and
// the picks it is given where they live, and needs no OpenGL.

#include "graph/EdgeStyle.h"
#include "graph/NodeInstance.h"
#include "graph/NodeStyle.h"
#include "ImpactEngine.h"

#include <QColor>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace lanternmoth {

class GraphAnimations;
class GraphScene;
struct ViewTransform;

/// What picks nodes out: the selection, its impact levels (as the store keeps them and as an
/// index by id) and the selection's downstream callees. Each must outlive the looks.
struct NodePicks {
    const std::optional<std::string>* selectedId = nullptr;
    const ImpactLevels* impactLevels = nullptr;
    const LevelIndex* levels = nullptr;
    const std::set<std::string>* downstream = nullptr;
};

class NodeLooks {
public:
    NodeLooks(const GraphScene& scene, const GraphAnimations& animations, NodePicks picks);

    /// The setting's factor on every node's radius.
    void setSizeFactor(double factor) { sizeFactor_ = factor; }
    double sizeFactor() const { return sizeFactor_; }
    /// Gives every node of the scene its look from the picks as they are now and the search
    /// text, already trimmed.
    void restyle(const QString& trimmedQuery, const QColor& accent, const QColor& secondary);

    const std::optional<std::string>& selectedId() const { return *picks_.selectedId; }
    const LevelIndex& levels() const { return *picks_.levels; }
    const std::set<std::string>& downstream() const { return *picks_.downstream; }
    /// The radius of `id`'s node, before the selection pulse.
    double radius(const std::string& id) const;
    /// The node as the shader draws it; `live` adds the hover and the selection pulse.
    NodeInstance instance(int index, bool live) const;
    double size(int index, bool live) const;
    /// Where the shape's centre lies from the node's screen point, before the hover enlargement.
    QPointF shapeOffset(int index, double size) const;
    /// The farthest, along either axis, a node covers from its screen point: its pulse, hover
    /// enlargement, glow and label included.
    double maxReach() const;
    /// The topmost node (the last in id order) whose square, or label under it, holds `point`.
    std::optional<int> nodeAt(QPointF point, const ViewTransform& transform) const;

private:
    NodeStyleContext context(const std::optional<std::string>* hoveredId) const;

    const GraphScene& scene_;
    const GraphAnimations& animations_;
    NodePicks picks_;
    double sizeFactor_ = 1.0;
    QString trimmedQuery_;
    QColor accent_;
    QColor secondary_;
    /// The looks nodes have (a handful: `nodeStyle` has one per case) and each node's one.
    std::vector<NodeStyle> looks_;
    std::vector<std::uint8_t> lookOf_;
};

} // namespace lanternmoth
