#include "exports/PngDrawing.h"

#include "support/ParallelFor.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <thread>

namespace lanternmoth::PngDrawing {
namespace {

constexpr double nodeRadius = 4;
/// How far below or above its geometry a primitive can touch pixels: half the pen width plus
/// a pixel of antialiasing, with room to spare.
constexpr double reach = 2;

QColor grey(double level, double alpha) { return QColor::fromRgbF(level, level, level, alpha); }

QPen pen(const QColor& colour) {
    QPen result(colour, 1);
    // Ends exactly at the two points, as the SVG's lines do; a self call draws nothing.
    result.setCapStyle(Qt::FlatCap);
    return result;
}

/// Rows [top, bottom) of the picture.
struct Rows {
    int top;
    int bottom;

    bool reached(double low, double high) const { return high + reach >= top && low - reach <= bottom; }
};

/// Paints the rows of one band. `canvas` spans the whole picture, so every primitive has the
/// same geometry as in a single pass; the clip only decides which pixels are written. (A device
/// of just the band's rows would cut lines at its edges, which shifts their antialiasing.)
/// The rectangular clip is also what keeps QPainter's raster engine on its fast path for
/// translucent lines: without one, steep lines cost many times more.
void drawRows(const ExportScene& scene, QImage& canvas, Rows rows) {
    QPainter painter(&canvas);
    painter.setClipRect(QRect(0, rows.top, canvas.width(), rows.bottom - rows.top));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen(grey(0.55, 0.28)));
    for (const QLineF& edge : scene.edges)
        if (rows.reached(std::min(edge.y1(), edge.y2()), std::max(edge.y1(), edge.y2())))
            painter.drawLine(edge);
    painter.setPen(pen(grey(0.1, 1)));
    painter.setBrush(grey(0.25, 0.9));
    for (const QPointF& node : scene.nodes)
        if (rows.reached(node.y() - nodeRadius, node.y() + nodeRadius))
            painter.drawEllipse(node, nodeRadius, nodeRadius);
}

} // namespace

Banding defaultBanding() {
    const int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    return {threads == 1 ? 1 : 2 * threads, threads};
}

QImage draw(const ExportScene& scene, Banding banding) {
    QImage picture(scene.canvas, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const int height = picture.height();
    const int bands = std::clamp(banding.bands, 1, std::max(height, 1));
    uchar* const bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();

    // Each band paints through its own view of the one pixel buffer, since a QImage takes one
    // painter at a time. The clip keeps every write inside the band's rows, so bands drawn at
    // the same time never touch the same pixels.
    parallelFor(static_cast<std::size_t>(bands), static_cast<std::size_t>(std::max(banding.threads, 1)),
                [&](std::size_t i) {
                    const int band = static_cast<int>(i);
                    QImage canvas(bits, picture.width(), height, stride, picture.format());
                    drawRows(scene, canvas, {band * height / bands, (band + 1) * height / bands});
                });
    return picture;
}

} // namespace lanternmoth::PngDrawing
