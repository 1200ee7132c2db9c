/*
 * Builds one vertex list and one index list for curves and triangles together. A curve becomes
 * pairs of vertices on either side of its line, each pair joined to the one before by two
 * triangles, with an extra pair past each end for the round caps. A triangle becomes three
 * vertices pushed outwards. Each vertex carries distances to the true outline, so the added margin
 * can be told from the shape itself.
 */
#include "graph/EdgeMesh.h"

#include <algorithm>
#include <cmath>

namespace lanternmoth {
namespace {

/// Beyond the stroke's half width, half a pixel for the antialiased rim.
constexpr double rim = 0.5;
/// The largest gap between a curve and its flattened form, in points.
constexpr double flatness = 0.2;

QPointF quadPoint(QPointF a, QPointF c, QPointF b, double t) {
    const double u = 1.0 - t;
    return a * (u * u) + c * (2.0 * u * t) + b * (t * t);
}

QPointF quadTangent(QPointF a, QPointF c, QPointF b, double t) {
    return (c - a) * (2.0 * (1.0 - t)) + (b - c) * (2.0 * t);
}

// A tangent vanishes when the control point lies on an end; the fixed direction avoids dividing by
// zero.
QPointF unit(QPointF d) {
    const double len = std::hypot(d.x(), d.y());
    return len > 1e-9 ? d / len : QPointF(1, 0);
}

} // namespace

void EdgeMesh::clear() {
    vertices_.clear();
    indices_.clear();
}

// A curve of nine segments takes 24 vertices and 66 indices. These figures are only estimates for
// reserving: the vectors still grow if more is added.
void EdgeMesh::reserve(std::size_t curves) {
    vertices_.reserve(curves * 26 * floatsPerVertex);
    indices_.reserve(curves * 66);
}

std::uint32_t EdgeMesh::addVertex(QPointF p, const Rgba& color, const std::array<double, 4>& shape) {
    // The count before the insertion is the new vertex's index, which holds only while every
    // vertex adds exactly `floatsPerVertex` floats.
    const auto index = static_cast<std::uint32_t>(vertices_.size() / floatsPerVertex);
    vertices_.insert(vertices_.end(), {static_cast<float>(p.x()), static_cast<float>(p.y()), color[0], color[1],
                                       color[2], color[3], static_cast<float>(shape[0]), static_cast<float>(shape[1]),
                                       static_cast<float>(shape[2]), static_cast<float>(shape[3])});
    return index;
}

void EdgeMesh::addCurve(QPointF a, QPointF c, QPointF b, const QColor& qcolor, double width) {
    const Rgba color{qcolor.redF(), qcolor.greenF(), qcolor.blueF(), qcolor.alphaF()};
    const double chord = std::hypot(b.x() - a.x(), b.y() - a.y());
    // Coinciding ends add nothing, even if the control point lies elsewhere.
    if (chord < 1e-6)
        return;
    const double half = width * 0.5;
    const double reach = half + rim;
    // n segments stray from a quadratic curve by about its bow / n²; the bow is at most 15
    // points (half the control point's offset) whatever the length.
    const QPointF mid = (a + b) * 0.5;
    const double bow = std::hypot(c.x() - mid.x(), c.y() - mid.y()) * 0.5;
    // A bow of 15 gives sqrt(75), about 8.7, so 9 segments; a chord of 20 caps that at 5, so short
    // curves are not cut into tiny pieces. The inner max keeps the upper bound from falling below
    // 2, as `clamp` requires.
    const int segments = std::clamp(static_cast<int>(std::ceil(std::sqrt(bow / flatness))), 2,
                                    std::max(2, static_cast<int>(chord / 4.0)));

    std::uint32_t previous[2] = {0, 0};
    const auto addPair = [&](QPointF centre, QPointF normal, double beyond, bool join) {
        // The distance across runs from `reach` to -`reach` and is 0 on the centre line.
        const std::uint32_t left = addVertex(centre + normal * reach, color, {beyond, reach, half, 0});
        const std::uint32_t right = addVertex(centre - normal * reach, color, {beyond, -reach, half, 0});
        if (join)
            indices_.insert(indices_.end(), {previous[0], previous[1], left, previous[1], right, left});
        previous[0] = left;
        previous[1] = right;
    };
    const QPointF startTangent = unit(quadTangent(a, c, b, 0.0));
    const QPointF endTangent = unit(quadTangent(a, c, b, 1.0));
    // The cap pair lies `reach` before the start and carries that distance; the loop's first pair,
    // at the start itself, carries 0. There is no earlier pair to join yet.
    addPair(a - startTangent * reach, QPointF(-startTangent.y(), startTangent.x()), reach, false);
    for (int i = 0; i <= segments; ++i) {
        const double t = static_cast<double>(i) / segments;
        const QPointF tangent = unit(quadTangent(a, c, b, t));
        addPair(quadPoint(a, c, b, t), QPointF(-tangent.y(), tangent.x()), 0.0, true);
    }
    addPair(b + endTangent * reach, QPointF(-endTangent.y(), endTangent.x()), reach, true);
}

void EdgeMesh::addTriangle(const std::array<QPointF, 3>& corners, const QColor& qcolor) {
    const Rgba color{qcolor.redF(), qcolor.greenF(), qcolor.blueF(), qcolor.alphaF()};
    // Grown about its incentre so that every side moves out by the rim; each corner carries its
    // signed distances to the original sides, which interpolate exactly across the triangle.
    const auto side = [&](int i) { return std::hypot(corners[(i + 1) % 3].x() - corners[(i + 2) % 3].x(),
                                                     corners[(i + 1) % 3].y() - corners[(i + 2) % 3].y()); };
    const double a = side(0), b = side(1), c = side(2);
    const double perimeter = a + b + c;
    const QPointF& p0 = corners[0];
    const QPointF& p1 = corners[1];
    const QPointF& p2 = corners[2];
    const double area = std::abs((p1.x() - p0.x()) * (p2.y() - p0.y()) - (p2.x() - p0.x()) * (p1.y() - p0.y())) * 0.5;
    // A flat triangle has no inradius to divide by below.
    if (area < 1e-9)
        return;
    const QPointF incentre = (p0 * a + p1 * b + p2 * c) / perimeter;
    const double inradius = 2.0 * area / perimeter;
    // With sides 3, 4 and 5 the area is 6, the perimeter 12 and the inradius 1, so the triangle
    // grows by 1.5 and each side moves out by 0.5.
    const double grow = (inradius + rim) / inradius;
    const std::array<double, 3> heights{2.0 * area / a, 2.0 * area / b, 2.0 * area / c};
    for (int i = 0; i < 3; ++i) {
        std::array<double, 4> distances{-rim, -rim, -rim, 1};
        // Side i lies opposite corner i, whose distance to it was the height; growth scales the
        // part beyond the inradius. In the 3-4-5 case the corner opposite side 3 has height 4 and
        // gets 1 + 1.5 * 3 = 5.5. The other two sides met at this corner, so it now lies `rim`
        // outside both.
        distances[static_cast<std::size_t>(i)] = inradius + grow * (heights[static_cast<std::size_t>(i)] - inradius);
        indices_.push_back(addVertex(incentre + (corners[static_cast<std::size_t>(i)] - incentre) * grow, color, distances));
    }
}

} // namespace lanternmoth
