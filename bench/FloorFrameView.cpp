/*
 * Draws a frame as two textured blits over the whole window. Qt calls initializeGL before the
 * first resizeGL and that before the first paintGL, so the blitter and both layers exist when a
 * frame is drawn; the layers are made anew just on resize.
 */
#include "FloorFrameView.h"

#include <QOpenGLFramebufferObject>

namespace lanternmoth {
namespace {

// Device pixels, not logical ones: 1440 by 900 at a ratio of 1.5 gives 2160 by 1350. The minimum
// of one pixel keeps a framebuffer from having no size.
QSize pixelsOf(const QWidget& widget) {
    return (QSizeF(widget.size()) * widget.devicePixelRatioF()).toSize().expandedTo({1, 1});
}

} // namespace

FloorFrameView::FloorFrameView(QWidget* parent) : QOpenGLWidget(parent) {}

FloorFrameView::~FloorFrameView() {
    // The textures and the blitter belong to the context, which must be current to free them.
    makeCurrent();
    // Reset here because the members' own destruction comes after doneCurrent.
    back_.reset();
    front_.reset();
    blitter_.destroy();
    doneCurrent();
}

void FloorFrameView::initializeGL() {
    initializeOpenGLFunctions();
    blitter_.create();
}

void FloorFrameView::resizeGL(int, int) {
    const QSize pixels = pixelsOf(*this);
    const auto filled = [&](float r, float g, float b, float a) {
        auto layer = std::make_unique<QOpenGLFramebufferObject>(pixels);
        layer->bind();
        glViewport(0, 0, pixels.width(), pixels.height());
        glClearColor(r, g, b, a);
        glClear(GL_COLOR_BUFFER_BIT);
        layer->release();
        return layer;
    };
    back_ = filled(0.93f, 0.93f, 0.94f, 1.0f);
    // Premultiplied, like the node layer.
    front_ = filled(0.1f, 0.2f, 0.3f, 0.5f);
}

void FloorFrameView::paintGL() {
    const QSize pixels = pixelsOf(*this);
    glViewport(0, 0, pixels.width(), pixels.height());
    const QMatrix4x4 whole =
        QOpenGLTextureBlitter::targetTransform(QRectF(QPointF(), QSizeF(pixels)), QRect(QPoint(), pixels));
    blitter_.bind();
    glDisable(GL_BLEND);
    blitter_.blit(back_->texture(), whole, QOpenGLTextureBlitter::OriginBottomLeft);
    glEnable(GL_BLEND);
    // The front colour is already multiplied by its alpha, hence GL_ONE: red becomes 0.1 + 0.93 *
    // (1 - 0.5) = 0.565.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    blitter_.blit(front_->texture(), whole, QOpenGLTextureBlitter::OriginBottomLeft);
    glDisable(GL_BLEND);
    blitter_.release();
}

} // namespace lanternmoth
