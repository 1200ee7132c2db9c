#pragma once
// The impact graph's picture under its text: the edge and the node layer, each filled a part
// at a time so that a large graph never holds the window still, shown shifted while the
// picture pans, flattened into one copy while it holds still, and patched where the hover and
// the selection pulse change nodes. Initialize, resize, draw and release with the view's
// context current.

#include "graph/EdgeMesh.h"
#include "graph/GraphPlacement.h"
#include "graph/GraphRenderer.h"
#include "ImpactGraph.h"

#include <QColor>
#include <QElapsedTimer>
#include <QPointF>
#include <QRectF>
#include <QSize>

#include <memory>
#include <vector>

namespace lanternmoth {

class GraphAnimations;
class GraphScene;
class NodeLooks;
class ProjectStore;

class GraphLayers {
public:
    GraphLayers(const ProjectStore& store, const GraphScene& scene, const NodeLooks& looks,
                const GraphAnimations& animations);
    ~GraphLayers();

    /// Makes the renderer for the context just made current.
    void initialize(QSize viewSize, double devicePixelRatio);
    bool initialized() const { return renderer_ != nullptr; }
    void resize(QSize viewSize, double devicePixelRatio);
    /// Frees the buffers, programs and layers, which belong to the context.
    void release();

    /// The edges are drawn again from the first, on the next frame.
    void invalidateEdges() { edgesDirty_ = true; }
    /// The node shapes are drawn again from the first, on the next frame.
    void invalidateNodes() { nodeLayerDirty_ = true; }
    /// Stops adding the edges of the model being drawn and lets go of it.
    void dropEdgeModel() { edgeModel_.reset(); }

    struct Frame {
        ViewTransform transform;
        GLuint framebuffer = 0;
        QColor background;
        QColor secondary;
        /// The "edgeOpacity" setting as stored.
        double edgeOpacityPref = 0;
        /// Whether the view animates: its frames then add small parts to the layers.
        bool animating = false;
    };
    /// Draws the picture into the frame. While the view animates the frame adds the next part
    /// to the layers; at rest it adds only the first part of a pass, and the view calls `fill`
    /// between frames for the others. Returns whether parts are left.
    bool draw(const Frame& frame);
    /// Adds the next part to the layers outside a frame, with the view's context current;
    /// returns whether parts are left.
    bool fill(const Frame& frame);
    /// Whether the layers have parts left to add.
    bool filling() const;

private:
    /// How far the picture has moved since the edge layer, or the node layer, was begun.
    QPointF edgeShift(const ViewTransform& transform) const;
    QPointF nodeLayerShift(const ViewTransform& transform) const;
    /// Marks a layer to be drawn again once the picture has moved past its margin.
    void markStaleLayers(const ViewTransform& transform);
    /// Adds the next part to each layer, beginning a layer again where it is marked.
    void addParts(const Frame& frame);
    /// Both layers and the live regions into the frame.
    void present(const Frame& frame);
    /// Clears the edge layer and starts adding the edges of the current model to it.
    void startEdgePass(const Frame& frame);
    /// Adds the next symbols' outgoing edges to the edge layer; returns how many symbols it took.
    int addEdgeChunk(const Frame& frame);
    /// Adds the next nodes to the node layer, which was begun at `nodeLayerShift_`; returns how
    /// many.
    int addNodeChunk(QPointF layerShift);
    /// Waits for what the frame added to the layers to be drawn; the milliseconds since `clock` began.
    double finishedFill(const QElapsedTimer& clock);
    /// Learns how fast parts are drawn from a frame that added `added` symbols' edges or nodes
    /// (the more of the two) in `ms`.
    void fitFillPart(int added, double ms);
    /// Both layers into the frame, from their flattened copy when the shifts allow and both
    /// are `complete`.
    void drawLayers(QPointF edgeShift, QPointF nodeShift, GLuint framebuffer, bool complete);
    std::vector<QRectF> liveRegions() const;
    void drawLiveRegion(const QRectF& region, QPointF edgeShift, const Frame& frame);

    const ProjectStore& store_;
    const GraphScene& scene_;
    const NodeLooks& looks_;
    const GraphAnimations& animations_;
    std::unique_ptr<GraphRenderer> renderer_;

    bool edgesDirty_ = true;
    bool nodeLayerDirty_ = true;
    QPointF edgePan_;
    QPointF nodeLayerShift_;
    /// The layers flattened at these shifts, while `composedValid_`.
    bool composedValid_ = false;
    QPointF composedEdgeShift_;
    QPointF composedNodeShift_;
    QPointF lastEdgeShift_;
    QPointF lastNodeShift_;
    EdgeMesh edgeMesh_;
    /// The model whose edges are still being added to the edge layer, and the next symbol.
    std::shared_ptr<const ProjectIR> edgeModel_;
    SymbolMap::const_iterator edgeCursor_;
    /// The first node not yet in the node layer.
    int nodeCursor_ = 0;
    /// How many symbols' edges or nodes a millisecond of drawing adds to the layers, and how
    /// many of each this frame adds.
    double fillRate_;
    int fillPart_ = 0;
};

} // namespace lanternmoth
