#include "graph/EdgeMesh.h"

#include <gtest/gtest.h>

#include <QRectF>

#include <algorithm>

namespace lanternmoth {
namespace {

QRectF bounds(const EdgeMesh& mesh) {
    const auto& v = mesh.vertices();
    double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
    for (std::size_t i = 0; i < v.size(); i += EdgeMesh::floatsPerVertex) {
        left = std::min<double>(left, v[i]);
        right = std::max<double>(right, v[i]);
        top = std::min<double>(top, v[i + 1]);
        bottom = std::max<double>(bottom, v[i + 1]);
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

TEST(EdgeMesh, CurvesBecomeRibbonsWithRoundEndsAndZeroLengthAddsNothing) {
    EdgeMesh mesh;
    mesh.addCurve(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5), Qt::red, 2);
    EXPECT_TRUE(mesh.empty());

    // A straight edge: the ribbon reaches past both ends and to both sides by the half width
    // and half a point of antialiased rim.
    mesh.addCurve(QPointF(0, 0), QPointF(50, 0), QPointF(100, 0), QColor(0, 0, 255, 128), 2);
    ASSERT_FALSE(mesh.empty());
    QRectF extent = bounds(mesh);
    EXPECT_NEAR(extent.left(), -1.5, 1e-4);
    EXPECT_NEAR(extent.right(), 101.5, 1e-4);
    EXPECT_NEAR(extent.top(), -1.5, 1e-4);
    EXPECT_NEAR(extent.bottom(), 1.5, 1e-4);
    const auto& v = mesh.vertices();
    const std::size_t count = v.size() / EdgeMesh::floatsPerVertex;
    EXPECT_EQ(mesh.indices().size() % 3, 0u);
    EXPECT_TRUE(std::all_of(mesh.indices().begin(), mesh.indices().end(), [&](std::uint32_t i) { return i < count; }));
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_FLOAT_EQ(v[i * EdgeMesh::floatsPerVertex + 5], 128.0f / 255.0f);
        EXPECT_FLOAT_EQ(v[i * EdgeMesh::floatsPerVertex + 8], 1.0f);
    }

    // A bowed edge peaks half way to its control point, within the flattening tolerance.
    EdgeMesh bowed;
    bowed.addCurve(QPointF(0, 0), QPointF(50, 30), QPointF(100, 0), Qt::blue, 2);
    EXPECT_NEAR(bounds(bowed).bottom(), 15 + 1.5, 0.3);
}

TEST(EdgeMesh, TrianglesGrowByTheRimAndCarryTheirSideDistances) {
    EdgeMesh mesh;
    // A right triangle with legs 6 and 8: inradius 2.
    mesh.addTriangle({QPointF(0, 0), QPointF(8, 0), QPointF(0, 6)}, Qt::green);
    ASSERT_EQ(mesh.indices().size(), 3u);
    const QRectF extent = bounds(mesh);
    // Grown by (2 + 0.5) / 2 about the incentre (2, 2).
    EXPECT_NEAR(extent.left(), 2 - 2 * 1.25, 1e-5);
    EXPECT_NEAR(extent.top(), 2 - 2 * 1.25, 1e-5);
    EXPECT_NEAR(extent.right(), 2 + 6 * 1.25, 1e-5);
    const auto& v = mesh.vertices();
    // The right-angle corner lies half a point outside both legs, deep inside the hypotenuse.
    EXPECT_FLOAT_EQ(v[6], 2 + 1.25f * (4.8f - 2));
    EXPECT_FLOAT_EQ(v[7], -0.5f);
    EXPECT_FLOAT_EQ(v[8], -0.5f);
    EXPECT_FLOAT_EQ(v[9], 1.0f);
    EdgeMesh flat;
    flat.addTriangle({QPointF(0, 0), QPointF(1, 1), QPointF(2, 2)}, Qt::green);
    EXPECT_TRUE(flat.empty());
}

} // namespace
} // namespace lanternmoth
