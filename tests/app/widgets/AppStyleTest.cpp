/*
 * Checks that translucent panel colours remain distinguishable in each colour scheme. The test
 * blends a material over the window colour, then the edge over that blended panel, and compares
 * the lightness of the results, because the raw colours with their alpha say nothing about what is
 * seen.
 */
#include "widgets/AppStyle.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

namespace lanternmoth {
namespace {

QColor over(const QColor& top, const QColor& below) {
    const double a = top.alphaF();
    // Source-over blending: white (1) at alpha 0.25 over black (0) gives 1 * 0.25 + 0 * 0.75 =
    // 0.25.
    const auto channel = [a](double t, double b) { return t * a + b * (1 - a); };
    return QColor::fromRgbF(static_cast<float>(channel(top.redF(), below.redF())),
                            static_cast<float>(channel(top.greenF(), below.greenF())),
                            static_cast<float>(channel(top.blueF(), below.blueF())));
}

// Lightness runs from 0 to 255, so the thresholds below are steps on that scale.
int lightnessGap(const QColor& a, const QColor& b) { return std::abs(a.lightness() - b.lightness()); }

// The panels lie over the graph, which is drawn in the window's colour.
TEST(AppStyleTest, MaterialsAndTheirEdgeStandOutFromTheWindowInEveryScheme) {
    for (const char* scheme : {"light", "dark", "system"}) {
        const QPalette palette = paletteForScheme(QString::fromLatin1(scheme), QApplication::palette());
        const QColor window = palette.color(QPalette::Window);
        for (Material material : {Material::thin, Material::regular, Material::thick}) {
            const QColor panel = over(materialColor(palette, material), window);
            EXPECT_GE(lightnessGap(panel, window), 8) << scheme << " " << static_cast<int>(material);
            EXPECT_GE(lightnessGap(over(materialEdgeColor(palette), panel), panel), 25) << scheme;
        }
    }
}

} // namespace
} // namespace lanternmoth
