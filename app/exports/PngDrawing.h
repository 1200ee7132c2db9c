#pragma once
// The raster picture of an export scene. A large model has tens of thousands of translucent
// antialiased lines, so the picture is drawn in horizontal bands on several threads; each band
// draws every primitive that reaches into its rows, clipped to them, and the bands together
// give exactly the pixels of a single pass.

#include "exports/ExportScene.h"

#include <QImage>

namespace lanternmoth::PngDrawing {

struct Banding {
    /// Horizontal bands of (nearly) equal height; 1 draws the picture in one pass.
    int bands = 1;
    /// Threads that take the bands one after another; the calling thread is one of them.
    int threads = 1;
};

/// What exports use: up to 8 threads and two bands per thread, so that a band crowded with
/// lines does not hold up the others.
Banding defaultBanding();

/// The canvas-sized picture on white: lines grey 0.55 at alpha 0.28 and width 1, then dots of
/// radius 4 filled grey 0.25 at alpha 0.9 and outlined grey 0.1 at width 1, antialiased, with
/// y downwards as in the SVG.
QImage draw(const ExportScene& scene, Banding banding = defaultBanding());

} // namespace lanternmoth::PngDrawing
