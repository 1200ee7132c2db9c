/*
 * Turns edge meshes and node instances into pixels by way of offscreen framebuffers. Two layers,
 * wider than the view by margin_ on each side, collect the edges and the nodes; blit copies either
 * one, shifted, or a flattened picture of both into a target framebuffer. Both fragment shaders
 * put out premultiplied colour, so blending uses GL_ONE with GL_ONE_MINUS_SRC_ALPHA throughout.
 * initialize has to run first and resize second, since resize makes the framebuffers and sets the
 * dpr_ and margin_ by which points become pixels.
 */
#include "graph/GraphRenderer.h"

#include <QMatrix4x4>
#include <QOpenGLFramebufferObject>

#include <algorithm>
#include <cmath>

namespace lanternmoth {
namespace {

// The sum of the attribute sizes in uploadAndDrawNodes: 2 + 2 + 4 + 4 + 4 + 2. This count, the
// order in which vertices are packed there and the attribute table have to change together, or the
// stride misreads the buffer.
constexpr int nodeFloatsPerVertex = 18;

// OpenGL ES gives fragment shaders no default precision for floats, so they would not compile
// there without this; desktop GLSL skips the block.
const char* const precisionHeader = "#ifdef GL_ES\nprecision highp float;\n#endif\n";

// a_line has two meanings, told apart by w. Above 0.5, x, y and z are distances to a triangle's
// three sides; otherwise x is how far the point lies past a stroke's end, y its distance from the
// centre line and z the half width. A stroke with hw of 1.5 pixels has coverage min(2, 1.5) -
// max(1, -1.5) = 0.5 at d = 1.5, so its edge falls on half a pixel.
const char* const edgeVertexSource = R"(
attribute vec2 a_pos;
attribute vec4 a_color;
attribute vec4 a_line;
uniform mat4 u_proj;
varying vec4 v_color;
varying vec4 v_line;
void main() {
    v_color = a_color;
    v_line = a_line;
    gl_Position = u_proj * vec4(a_pos, 0.0, 1.0);
}
)";

// Box-filtered coverage: of a stroke across the pixel, with round ends past the curve; of a
// triangle from the distance to its nearest side.
const char* const edgeFragmentSource = R"(
uniform float u_pxPerPt;
varying vec4 v_color;
varying vec4 v_line;
void main() {
    float coverage;
    if (v_line.w > 0.5) {
        coverage = clamp(min(v_line.x, min(v_line.y, v_line.z)) * u_pxPerPt + 0.5, 0.0, 1.0);
    } else {
        float d = length(vec2(max(v_line.x, 0.0), v_line.y)) * u_pxPerPt;
        float hw = v_line.z * u_pxPerPt;
        coverage = clamp(min(d + 0.5, hw) - max(d - 0.5, -hw), 0.0, 1.0);
    }
    float a = v_color.a * coverage;
    gl_FragColor = vec4(v_color.rgb * a, a);
}
)";

const char* const nodeVertexSource = R"(
attribute vec2 a_pos;
attribute vec2 a_local;
attribute vec4 a_shape;
attribute vec4 a_fill;
attribute vec4 a_stroke;
attribute vec2 a_glow;
uniform mat4 u_proj;
varying vec2 v_local;
varying vec4 v_shape;
varying vec4 v_fill;
varying vec4 v_stroke;
varying vec2 v_glow;
void main() {
    v_local = a_local;
    v_shape = a_shape;
    v_fill = a_fill;
    v_stroke = a_stroke;
    v_glow = a_glow;
    gl_Position = u_proj * vec4(a_pos, 0.0, 1.0);
}
)";

// Signed distances (negative inside) of the four outlines, the stroke centred on the outline,
// and the glows as blurred shadows under the shape. The glows' spreads come before it.
const char* const nodeFragmentSource = R"(
uniform float u_pxPerPt;
varying vec2 v_local;
varying vec4 v_shape;
varying vec4 v_fill;
varying vec4 v_stroke;
varying vec2 v_glow;
float outline(vec2 p, float h, float kind) {
    if (kind < 0.5) return length(p) - h;
    if (kind < 1.5) return (abs(p.x) + abs(p.y) - h) * 0.70710678;
    if (kind < 2.5) {
        float r = 0.44 * h;
        vec2 q = abs(p) - vec2(h - r);
        return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    }
    vec2 q = abs(p);
    return max(q.y - h, (2.0 * q.x + q.y - 2.0 * h) * 0.4472136);
}
float shadow(float outside, float sigma) {
    return 1.0 - 1.0 / (1.0 + exp(-1.702 * outside / sigma));
}
void main() {
    float scale = v_shape.w;
    float d = outline(v_local, v_shape.x, v_shape.y) * scale * u_pxPerPt;
    float hw = v_shape.z * scale * u_pxPerPt;
    float fillCoverage = clamp(0.5 - d, 0.0, 1.0);
    float strokeCoverage = clamp(min(d + 0.5, hw) - max(d - 0.5, -hw), 0.0, 1.0);
    float sa = v_stroke.a * strokeCoverage;
    float fa = v_fill.a * fillCoverage;
    vec3 rgb = v_stroke.rgb * sa + v_fill.rgb * fa * (1.0 - sa);
    float a = sa + fa * (1.0 - sa);
    float outside = (d - hw) / u_pxPerPt;
    float silhouette = max(v_fill.a, v_stroke.a);
    float red = v_glow.x * 0.35 * silhouette * shadow(outside, selectedGlowSigma * scale);
    rgb += vec3(1.0, 0.2314, 0.1882) * red * (1.0 - a);
    a += red * (1.0 - a);
    float white = v_glow.y * 0.18 * silhouette * shadow(outside, hoverGlowSigma * scale);
    rgb += vec3(white) * (1.0 - a);
    a += white * (1.0 - a);
    gl_FragColor = vec4(rgb, a);
}
)";

/// `value` as a GLSL float literal, which needs its decimal point.
QByteArray glslFloat(double value) {
    // 17 significant digits carry a double without loss. A whole number such as 6 prints without a
    // point and would be an int in GLSL, so it becomes 6.0; text with an exponent is a float
    // literal already.
    QByteArray text = QByteArray::number(value, 'g', 17);
    if (!text.contains('.') && !text.contains('e'))
        text += ".0";
    return text;
}

// The C++ constants enter the shader as text placed before nodeFragmentSource, so there is no
// second copy of the values to keep in step.
QByteArray glowSigmaConstants() {
    return "const float selectedGlowSigma = " + glslFloat(selectedGlowSigma) + ";\n" +
           "const float hoverGlowSigma = " + glslFloat(hoverGlowSigma) + ";\n";
}

// The precision header goes in front of the whole source, glow constants included, because ES
// needs the precision set before the first float is declared.
void buildProgram(QOpenGLShaderProgram& program, const QByteArray& vertex, const QByteArray& fragment) {
    program.addShaderFromSourceCode(QOpenGLShader::Vertex, precisionHeader + vertex);
    program.addShaderFromSourceCode(QOpenGLShader::Fragment, precisionHeader + fragment);
    program.link();
}

/// Points to clip space for a target `size` points large, y down, with `offset` added first.
QMatrix4x4 projection(QSizeF size, QPointF offset) {
    // The later translate is applied to a point first. With a size of 200 by 100 and an offset of
    // (50, 50), the point (50, 0) moves to (100, 50) and lands on clip (0, 0). Passing the height
    // as bottom and 0 as top is what turns y downwards.
    QMatrix4x4 m;
    m.ortho(0.0f, static_cast<float>(size.width()), static_cast<float>(size.height()), 0.0f, -1.0f, 1.0f);
    m.translate(static_cast<float>(offset.x()), static_cast<float>(offset.y()));
    return m;
}

// Straight, not premultiplied, colour: the fragment shaders multiply by alpha themselves, and
// doing it here as well would darken translucent shapes.
void appendColor(std::vector<float>& out, const QColor& c) {
    out.insert(out.end(), {c.redF(), c.greenF(), c.blueF(), c.alphaF()});
}

} // namespace

GraphRenderer::GraphRenderer() = default;
GraphRenderer::~GraphRenderer() = default;

void GraphRenderer::initialize() {
    // Resolves the gl functions for the current context; the plain gl calls in the other methods
    // depend on it.
    initializeOpenGLFunctions();
    buildProgram(edgeProgram_, edgeVertexSource, edgeFragmentSource);
    buildProgram(nodeProgram_, nodeVertexSource, glowSigmaConstants() + nodeFragmentSource);
    for (QOpenGLBuffer* buffer : {&edgeVertices_, &edgeIndices_, &nodeVertices_, &nodeIndices_}) {
        buffer->create();
        buffer->setUsagePattern(QOpenGLBuffer::DynamicDraw);
    }
    blitter_.create();
}

// Layers, viewports and clips share this rounding, so their sizes agree at fractional ratios: 101
// points at 1.5 give 151.5 and so 152 pixels. The minimum of 1 keeps an empty view from asking for
// a framebuffer without area, which OpenGL cannot complete.
QSize GraphRenderer::pixels(QSizeF points) const {
    return {std::max(1, static_cast<int>(std::lround(points.width() * dpr_))),
            std::max(1, static_cast<int>(std::lround(points.height() * dpr_)))};
}

void GraphRenderer::resize(QSize viewSize, double devicePixelRatio) {
    viewSize_ = viewSize;
    dpr_ = devicePixelRatio;
    // The starting value stands in if the query leaves the variable untouched.
    GLint maxTexture = 4096;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    const double largest = std::max(viewSize.width(), viewSize.height());
    // Half of what the largest texture leaves over, but at most half the view's longer side. For a
    // view of 1200 by 800 at ratio 2, a limit of 8192 leaves (4096 - 1200) / 2 = 1448, cut to 600,
    // while a limit of 4096 leaves 424. A view that already fills the texture gets no margin.
    margin_ = std::clamp((maxTexture / dpr_ - largest) * 0.5, 0.0, largest * 0.5);
    const QSize layerPixels = pixels(QSizeF(viewSize) + QSizeF(2 * margin_, 2 * margin_));
    // The old pictures go with the old framebuffers, so both layers must be cleared and filled
    // again after a resize.
    edgeLayer_ = std::make_unique<QOpenGLFramebufferObject>(layerPixels);
    nodeLayer_ = std::make_unique<QOpenGLFramebufferObject>(layerPixels);
    composed_ = std::make_unique<QOpenGLFramebufferObject>(pixels(QSizeF(viewSize)));
}

void GraphRenderer::prepareDrawing() {
    // Software OpenGL compiles a program's drawing code on its first draw, about 10 ms for
    // each of the two. Paid here, as the view is made, rather than in the frame that first shows
    // a model, which is the one frame of a large model that is heavy already.
    const QPointF away(-1e6, -1e6);
    // Both shapes lie about a million points off the layer, where clipping drops them, yet the
    // draw calls go through the same programs, buffers and blending as real ones.
    EdgeMesh mesh;
    mesh.addTriangle({away, away + QPointF(1, 0), away + QPointF(0, 1)}, Qt::transparent);
    addToEdgeLayer(mesh);
    NodeInstance node;
    node.center = away;
    addToNodeLayer({node});
    // Waits, so that the cost falls here and is not left queued for a later frame.
    finish();
}

void GraphRenderer::clearEdgeLayer(const QColor& background) {
    edgeLayer_->bind();
    glViewport(0, 0, edgeLayer_->width(), edgeLayer_->height());
    // The scissor limits glClear too; a clip still set would leave old edges outside it.
    glDisable(GL_SCISSOR_TEST);
    // Alpha is 1 whatever the background's own alpha, which keeps the layer opaque and lets
    // drawEdgeLayer copy it without blending.
    glClearColor(background.redF(), background.greenF(), background.blueF(), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    edgeLayer_->release();
}

void GraphRenderer::addToEdgeLayer(const EdgeMesh& mesh) {
    if (mesh.empty())
        return;
    edgeLayer_->bind();
    glViewport(0, 0, edgeLayer_->width(), edgeLayer_->height());
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    edgeProgram_.bind();
    // The projection spans the whole layer and needs no offset, since the mesh's points already
    // include the margin; nodes, given in view points, get theirs in addToNodeLayer.
    edgeProgram_.setUniformValue("u_proj", projection(QSizeF(viewSize_) + QSizeF(2 * margin_, 2 * margin_), {}));
    edgeProgram_.setUniformValue("u_pxPerPt", static_cast<float>(dpr_));
    edgeVertices_.bind();
    // allocate replaces the buffer's former contents, so parts of different sizes can follow one
    // another.
    edgeVertices_.allocate(mesh.vertices().data(), static_cast<int>(mesh.vertices().size() * sizeof(float)));
    edgeIndices_.bind();
    edgeIndices_.allocate(mesh.indices().data(), static_cast<int>(mesh.indices().size() * sizeof(std::uint32_t)));
    constexpr int stride = EdgeMesh::floatsPerVertex * sizeof(float);
    edgeProgram_.enableAttributeArray("a_pos");
    edgeProgram_.enableAttributeArray("a_color");
    edgeProgram_.enableAttributeArray("a_line");
    // A vertex is read as position at floats 0 to 1, colour at 2 to 5 and line data at 6 to 9,
    // which must match the order in which EdgeMesh stores them.
    edgeProgram_.setAttributeBuffer("a_pos", GL_FLOAT, 0, 2, stride);
    edgeProgram_.setAttributeBuffer("a_color", GL_FLOAT, 2 * sizeof(float), 4, stride);
    edgeProgram_.setAttributeBuffer("a_line", GL_FLOAT, 6 * sizeof(float), 4, stride);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.indices().size()), GL_UNSIGNED_INT, nullptr);
    // Enabled arrays are not part of the program, so they would stay on for whatever draws next in
    // this context.
    edgeProgram_.disableAttributeArray("a_pos");
    edgeProgram_.disableAttributeArray("a_color");
    edgeProgram_.disableAttributeArray("a_line");
    edgeIndices_.release();
    edgeVertices_.release();
    edgeProgram_.release();
    edgeLayer_->release();
}

// Callers bind the target and set viewport and blending beforehand. At ratio 2 with a margin of
// 600, a shift of 10 points puts the layer's left edge at -590 points, or -1180 pixels. The
// bottom-left origin matches framebuffer textures, whose first row is the lowest, and keeps the
// picture upright.
void GraphRenderer::blit(GLuint texture, QPointF topLeft, QSizeF size) {
    const QRect viewport(QPoint(0, 0), pixels(QSizeF(viewSize_)));
    const QRectF target(topLeft * dpr_, size * dpr_);
    blitter_.bind();
    blitter_.blit(texture, QOpenGLTextureBlitter::targetTransform(target, viewport),
                  QOpenGLTextureBlitter::OriginBottomLeft);
    blitter_.release();
}

void GraphRenderer::drawEdgeLayer(QPointF shift, GLuint targetFramebuffer) {
    glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer);
    const QSize view = pixels(QSizeF(viewSize_));
    glViewport(0, 0, view.width(), view.height());
    // The copy replaces what the target holds. It covers the view completely as long as the shift
    // stays within the margin on both axes. The scissor is left alone, so a clip from setClip
    // limits the copy as well.
    glDisable(GL_BLEND);
    blit(edgeLayer_->texture(), shift - QPointF(margin_, margin_), QSizeF(viewSize_) + QSizeF(2 * margin_, 2 * margin_));
}

void GraphRenderer::clearNodeLayer() {
    nodeLayer_->bind();
    glDisable(GL_SCISSOR_TEST);
    // Fully transparent, so that the edges show wherever no node is drawn.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    nodeLayer_->release();
}

void GraphRenderer::addToNodeLayer(const std::vector<NodeInstance>& nodes) {
    nodeLayer_->bind();
    glDisable(GL_SCISSOR_TEST);
    // The offset puts the view's (0, 0) at (margin_, margin_) in the layer; drawNodeLayer takes
    // the same margin off again.
    uploadAndDrawNodes(nodes, nodeLayer_->size(), QPointF(margin_, margin_));
    nodeLayer_->release();
}

void GraphRenderer::drawNodeLayer(QPointF shift, GLuint targetFramebuffer) {
    glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer);
    const QSize view = pixels(QSizeF(viewSize_));
    glViewport(0, 0, view.width(), view.height());
    // Blended over the target, so the edge layer has to be there already.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    blit(nodeLayer_->texture(), shift - QPointF(margin_, margin_), QSizeF(viewSize_) + QSizeF(2 * margin_, 2 * margin_));
}

void GraphRenderer::composeLayers(QPointF edgeShift, QPointF nodeShift) {
    // Edges come first: their opaque copy would wipe out nodes drawn before it.
    drawEdgeLayer(edgeShift, composed_->handle());
    drawNodeLayer(nodeShift, composed_->handle());
}

void GraphRenderer::drawComposedLayers(GLuint targetFramebuffer) {
    glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer);
    const QSize view = pixels(QSizeF(viewSize_));
    glViewport(0, 0, view.width(), view.height());
    glDisable(GL_BLEND);
    blit(composed_->texture(), {}, QSizeF(viewSize_));
}

void GraphRenderer::drawNodes(const std::vector<NodeInstance>& nodes, GLuint targetFramebuffer, const QRectF& clip) {
    glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer);
    setClip(clip);
    uploadAndDrawNodes(nodes, pixels(QSizeF(viewSize_)), {});
    // Lifts the clip again, or it would cut whatever is drawn next.
    setClip({});
}

void GraphRenderer::setClip(const QRectF& rect) {
    if (rect.isEmpty()) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // Rounds outwards to whole pixels, so that a fractional rect loses none of its border.
    const QRect px = QRectF(rect.topLeft() * dpr_, rect.size() * dpr_).toAlignedRect();
    const int viewHeight = pixels(QSizeF(viewSize_)).height();
    glEnable(GL_SCISSOR_TEST);
    // OpenGL counts rows from the bottom, and QRect's bottom is its last row. In a view 100 pixels
    // high, a rect at top 10 with height 20 has bottom 29 and starts at 100 - 29 - 1 = 70.
    glScissor(px.left(), viewHeight - px.bottom() - 1, px.width(), px.height());
}

void GraphRenderer::uploadAndDrawNodes(const std::vector<NodeInstance>& nodes, QSize targetPixels, QPointF offset) {
    glViewport(0, 0, targetPixels.width(), targetPixels.height());
    if (nodes.empty())
        return;
    // Clearing keeps the vector's memory, which spares an allocation in frames that draw as many
    // nodes again.
    nodeScratch_.clear();
    nodeScratch_.reserve(nodes.size() * 4 * nodeFloatsPerVertex);
    for (const NodeInstance& node : nodes) {
        // Half the quad's side before scaling. Positions take the scale and local coordinates do
        // not: with e = 20, scale 1.5 and centre (100, 100), the first corner sits at (70, 70) but
        // has local (-20, -20).
        const double e = nodeQuadHalfExtent(node);
        const float kind = static_cast<float>(static_cast<int>(node.kind));
        for (const auto& [sx, sy] : {std::pair{-1.0, -1.0}, {1.0, -1.0}, {-1.0, 1.0}, {1.0, 1.0}}) {
            nodeScratch_.insert(nodeScratch_.end(),
                                {static_cast<float>(node.center.x() + sx * e * node.scale),
                                 static_cast<float>(node.center.y() + sy * e * node.scale), static_cast<float>(sx * e),
                                 static_cast<float>(sy * e), static_cast<float>(node.size * 0.5), kind,
                                 static_cast<float>(node.lineWidth * 0.5), static_cast<float>(node.scale)});
            appendColor(nodeScratch_, node.fill);
            appendColor(nodeScratch_, node.stroke);
            nodeScratch_.insert(nodeScratch_.end(),
                                {static_cast<float>(node.selectedGlow), static_cast<float>(node.hoverGlow)});
        }
    }
    const int quads = static_cast<int>(nodes.size());
    nodeIndices_.bind();
    // The index pattern does not depend on the nodes, so the buffer just grows: one made for 100
    // quads also serves 10, which read its first 60 indices. Corners come as top left, top right,
    // bottom left, bottom right, so quad 1 gets 4, 5, 6 and 6, 5, 7.
    if (quads > nodeIndexCapacity_) {
        std::vector<std::uint32_t> indices;
        indices.reserve(static_cast<std::size_t>(quads) * 6);
        for (std::uint32_t q = 0; q < static_cast<std::uint32_t>(quads); ++q)
            indices.insert(indices.end(), {4 * q, 4 * q + 1, 4 * q + 2, 4 * q + 2, 4 * q + 1, 4 * q + 3});
        nodeIndices_.allocate(indices.data(), static_cast<int>(indices.size() * sizeof(std::uint32_t)));
        nodeIndexCapacity_ = quads;
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    nodeProgram_.bind();
    // Working back from the target's pixels lets the same code serve the node layer and the view.
    nodeProgram_.setUniformValue("u_proj", projection(QSizeF(targetPixels) / dpr_, offset));
    nodeProgram_.setUniformValue("u_pxPerPt", static_cast<float>(dpr_));
    nodeVertices_.bind();
    nodeVertices_.allocate(nodeScratch_.data(), static_cast<int>(nodeScratch_.size() * sizeof(float)));
    constexpr int stride = nodeFloatsPerVertex * sizeof(float);
    const std::pair<const char*, int> attributes[] = {{"a_pos", 2},  {"a_local", 2},  {"a_shape", 4},
                                                      {"a_fill", 4}, {"a_stroke", 4}, {"a_glow", 2}};
    // Counts floats, so the attributes start at 0, 2, 4, 8, 12 and 16, and the last one ends at
    // nodeFloatsPerVertex.
    int at = 0;
    for (const auto& [name, size] : attributes) {
        nodeProgram_.enableAttributeArray(name);
        nodeProgram_.setAttributeBuffer(name, GL_FLOAT, at * static_cast<int>(sizeof(float)), size, stride);
        at += size;
    }
    glDrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_INT, nullptr);
    for (const auto& [name, size] : attributes)
        nodeProgram_.disableAttributeArray(name);
    nodeVertices_.release();
    nodeIndices_.release();
    nodeProgram_.release();
}

} // namespace lanternmoth
