#pragma once
// Draws the impact graph's edges and node shapes with OpenGL. The edges are rendered into a
// layer larger than the view and shown shifted while the picture pans; the node shapes are
// rendered into a second layer that hover and the selection pulse only patch where they
// change. Both layers can be filled a part at a time. Call everything with the widget's
// context current.

#include "graph/EdgeMesh.h"
#include "graph/NodeInstance.h"

#include <QColor>
#include <QOpenGLBuffer>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLTextureBlitter>
#include <QPointF>
#include <QRectF>
#include <QSize>

#include <memory>
#include <vector>

class QOpenGLFramebufferObject;

namespace lanternmoth {

class GraphRenderer : protected QOpenGLFunctions {
public:
    GraphRenderer();
    ~GraphRenderer();

    void initialize();
    /// The view's size in points and its device pixel ratio; layers are made again.
    void resize(QSize viewSize, double devicePixelRatio);
    /// Draws an edge and a node outside both layers, which change no pixel, so that the
    /// programs' first draws are paid for here. Call after `resize`.
    void prepareDrawing();
    /// How far past each side of the view the layers reach, in points.
    double layerMargin() const { return margin_; }

    /// Fills the edge layer with `background`.
    void clearEdgeLayer(const QColor& background);
    /// Draws `mesh` (in layer points: view points plus the margin) over what the layer holds,
    /// so that a large set of edges can be added a part at a time.
    void addToEdgeLayer(const EdgeMesh& mesh);
    /// Shows the edge layer moved by `shift` view points; opaque, so it also clears the frame.
    void drawEdgeLayer(QPointF shift, GLuint targetFramebuffer);

    void clearNodeLayer();
    /// Draws `nodes` (centres in view points) over what the node layer holds.
    void addToNodeLayer(const std::vector<NodeInstance>& nodes);
    void drawNodeLayer(QPointF shift, GLuint targetFramebuffer);
    /// Flattens both layers, at these shifts, into one picture of the view's size, so that
    /// frames that move nothing cost one opaque copy.
    void composeLayers(QPointF edgeShift, QPointF nodeShift);
    void drawComposedLayers(GLuint targetFramebuffer);
    /// Draws `nodes` straight into the frame, clipped to `clip` when it is not empty.
    void drawNodes(const std::vector<NodeInstance>& nodes, GLuint targetFramebuffer, const QRectF& clip = {});
    /// Limits the next draws to `rect` (view points); an empty rect lifts the limit.
    void setClip(const QRectF& rect);
    /// Waits until everything drawn so far is done.
    void finish() { glFinish(); }

private:
    void uploadAndDrawNodes(const std::vector<NodeInstance>& nodes, QSize targetPixels, QPointF offset);
    void blit(GLuint texture, QPointF topLeft, QSizeF size);
    QSize pixels(QSizeF points) const;

    QSize viewSize_;
    double dpr_ = 1;
    double margin_ = 0;
    QOpenGLShaderProgram edgeProgram_;
    QOpenGLShaderProgram nodeProgram_;
    QOpenGLBuffer edgeVertices_{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer edgeIndices_{QOpenGLBuffer::IndexBuffer};
    QOpenGLBuffer nodeVertices_{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer nodeIndices_{QOpenGLBuffer::IndexBuffer};
    int nodeIndexCapacity_ = 0;
    std::vector<float> nodeScratch_;
    QOpenGLTextureBlitter blitter_;
    std::unique_ptr<QOpenGLFramebufferObject> edgeLayer_;
    std::unique_ptr<QOpenGLFramebufferObject> nodeLayer_;
    std::unique_ptr<QOpenGLFramebufferObject> composed_;
};

} // namespace lanternmoth
