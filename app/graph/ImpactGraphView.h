#pragma once
// The interactive impact graph: edges and node shapes through OpenGL, labels and the hover
// tooltip painted on top, the legend and search panel in the corner, and the pointer and
// keyboard gestures that pan, zoom and walk the selection. It reads the store and changes the
// project only through the store's operations.

#include "graph/EdgeStyle.h"
#include "graph/GraphAnimations.h"
#include "graph/GraphPlacement.h"
#include "graph/GraphRenderer.h"
#include "graph/GraphScene.h"
#include "graph/NodeStyle.h"

#include <QElapsedTimer>
#include <QOpenGLWidget>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>

class QKeyEvent;
class QLineEdit;
class QNativeGestureEvent;

namespace lanternmoth {

class GraphLegendPanel;
class KeyCatcher;
class ProjectStore;

class ImpactGraphView : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit ImpactGraphView(ProjectStore& store, QWidget* parent = nullptr);
    ~ImpactGraphView() override;

    /// One key press as the key catcher hands it over.
    void handleKey(QKeyEvent* event);

    // View state, read by tests and the frame benchmark.
    QPointF pan() const { return transform_.pan; }
    double zoom() const { return transform_.zoom; }
    bool searchShown() const { return showSearch_; }
    QString graphSearchText() const;
    const std::optional<std::string>& hoveredId() const { return animations_.hoveredId(); }
    std::int64_t siblingLevel() const { return siblingLevel_; }
    std::int64_t siblingIndex() const { return siblingIndex_; }
    /// Where a node is headed on the screen (its glide aside); none without a node.
    std::optional<QPointF> screenPoint(const std::string& id);
    bool animating() const { return ticker_.isActive(); }
    /// Ends the node glides at once, so that a benchmark can time what animates after them.
    void finishGlides();
    QLineEdit* searchField() const;
    KeyCatcher* keyCatcher() const { return keyCatcher_; }
    GraphLegendPanel* legendPanel() const { return legend_; }

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Reactions to the store and the settings.
    void readSettings();
    /// Asks for the nodes to be placed afresh; without `animate` they jump to their places.
    void relayout(bool animate);
    /// Places the nodes if a relayout is pending.
    void ensureLayout();
    void selectionChanged();
    /// Node looks only: the search text, for one, changes no edge.
    void restyle();
    void updateLegend();

    // Gestures and keys.
    void setPan(QPointF pan);
    void setZoom(double zoom);
    void applyMagnification(double magnification);
    void resetView(bool animate);
    void openSearch();
    void exitCommand();
    void selectFirstMatch();
    void cycleBlastRadiusLevel();
    void cycleSibling(std::int64_t delta);
    void setHovered(std::optional<std::string> id);
    std::optional<int> nodeAt(QPointF point);

    // Animation.
    void startTicking();
    void tick();

    // Drawing.
    /// Clears the edge layer and starts adding the edges of the current model to it.
    void startEdgePass();
    /// Adds the next symbols' outgoing edges to the edge layer.
    void addEdgeChunk();
    /// Adds the next nodes to the node layer, which was begun at `nodeLayerShift_`.
    void addNodeChunk(QPointF layerShift);
    /// Sizes the next frame's part of the layers after how long the last one took.
    void fitFillPart();
    NodeInstance nodeInstance(int index, bool live) const;
    double nodeSize(int index, bool live) const;
    /// Where the shape's centre lies from the node's screen point, before the hover enlargement.
    QPointF shapeOffset(int index, double size) const;
    /// Both layers into the frame, from their flattened copy when the shifts allow.
    void drawLayers(QPointF edgeShift, QPointF nodeShift);
    std::vector<QRectF> liveRegions() const;
    void drawLiveRegion(const QRectF& region, QPointF edgeShift);
    void paintText();
    QPointF tooltipCenter() const;
    double maxNodeReach() const;

    ProjectStore& store_;
    KeyCatcher* keyCatcher_ = nullptr;
    GraphLegendPanel* legend_ = nullptr;
    std::unique_ptr<GraphRenderer> renderer_;

    // Settings.
    double edgeOpacityPref_ = PreferencesManager::defaultEdgeOpacity;
    double nodeSizeFactor_ = 1.0;

    // View state.
    ViewTransform transform_;
    QPointF panAnchor_;
    double zoomAnchor_ = 1.0;
    bool showSearch_ = false;
    std::int64_t siblingLevel_ = 1;
    std::int64_t siblingIndex_ = 0;
    std::optional<std::string> lastSelectedId_;

    bool layoutPending_ = false;
    bool layoutAnimates_ = true;

    // Derived from the store, kept until it changes.
    GraphScene scene_;
    LevelIndex levels_;
    /// The looks nodes have (a handful: `nodeStyle` has one per case) and each node's one.
    std::vector<NodeStyle> looks_;
    std::vector<std::uint8_t> lookOf_;
    QString trimmedQuery_;

    // Pointer.
    std::optional<QPointF> pressAt_;
    bool dragging_ = false;
    double pinch_ = 1.0;
    bool pinching_ = false;

    // Animations.
    GraphAnimations animations_;
    QTimer ticker_;
    QElapsedTimer clock_;

    // Layers.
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
    /// How many symbols' edges and how many nodes a frame adds to the layers, and the time of
    /// the last frame that added some.
    int fillPart_ = 4000;
    QElapsedTimer fillClock_;
};

} // namespace lanternmoth
