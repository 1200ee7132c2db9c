#pragma once
// The triangles the graph's edges are drawn with: each quadratic curve flattened into a ribbon
// with round ends and each arrowhead a triangle grown by a rim, their coverage worked out per
// pixel in the shader from distances carried by the vertices. Built on the CPU only when the
// edges change.

#include <QColor>
#include <QPointF>

#include <array>
#include <cstdint>
#include <vector>

namespace lanternmoth {

class EdgeMesh {
public:
    /// x, y, red, green, blue, alpha, then four shape values: for a curve the distance past its
    /// end, the distance across it, half the line width and 0; for a triangle the distances
    /// inside each of its three sides and 1.
    static constexpr int floatsPerVertex = 10;

    void clear();
    void reserve(std::size_t curves);
    /// The curve from `a` through the control point `c` to `b`, `width` points wide, in
    /// `color` (its alpha is the opacity). A curve of zero length adds nothing.
    void addCurve(QPointF a, QPointF c, QPointF b, const QColor& color, double width);
    void addTriangle(const std::array<QPointF, 3>& corners, const QColor& color);

    const std::vector<float>& vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }
    bool empty() const { return indices_.empty(); }

private:
    using Rgba = std::array<float, 4>;
    std::uint32_t addVertex(QPointF p, const Rgba& color, const std::array<double, 4>& shape);

    std::vector<float> vertices_;
    std::vector<std::uint32_t> indices_;
};

} // namespace lanternmoth
