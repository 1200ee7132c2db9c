#pragma once
// The least a frame of the graph's window can cost on this display: an OpenGL widget whose
// frames only compose two textures of the window's size, made once, the first opaque and the
// second blended over it, as the graph shows its edge and node layers. Frame times read
// beside it are ratios to what the machine can do at all.

#include <QOpenGLFunctions>
#include <QOpenGLTextureBlitter>
#include <QOpenGLWidget>

#include <memory>

class QOpenGLFramebufferObject;

namespace lanternmoth {

class FloorFrameView : public QOpenGLWidget, protected QOpenGLFunctions {
public:
    explicit FloorFrameView(QWidget* parent = nullptr);
    ~FloorFrameView() override;

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    QOpenGLTextureBlitter blitter_;
    std::unique_ptr<QOpenGLFramebufferObject> back_;
    std::unique_ptr<QOpenGLFramebufferObject> front_;
};

} // namespace lanternmoth
