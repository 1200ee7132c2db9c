#pragma once
// The interactive impact graph: edges and node shapes through OpenGL, labels and the hover
// tooltip painted on top, the legend and search panel in the corner, and the pointer and
// keyboard gestures that pan, zoom and walk the selection. It reads the store and changes the
// project only through the store's operations. The view keeps the store's reactions, the
// transform, the search panel, the keys and the ticker; it hands the drawing to GraphLayers,
// the nodes' looks and hit test to NodeLooks, the pointer to GraphGestures and the text to
// GraphOverlay.

#include "graph/EdgeStyle.h"
#include "graph/GraphAnimations.h"
#include "graph/GraphArranger.h"
#include "graph/GraphGestures.h"
#include "graph/GraphLayers.h"
#include "graph/GraphOverlay.h"
#include "graph/GraphPlacement.h"
#include "graph/GraphScene.h"
#include "graph/NodeLooks.h"

#include <QElapsedTimer>
#include <QOpenGLWidget>
#include <QTimer>

#include <optional>
#include <string>

class QKeyEvent;
class QLineEdit;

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
    /// Where a node of the picture shown is headed on the screen (its glide aside); none
    /// without a node. A new arrangement asked for is started, not waited for.
    std::optional<QPointF> screenPoint(const std::string& id);
    /// Whether a new arrangement has been asked for and is not shown yet; `arranged` follows.
    bool arrangementPending() const { return layoutPending_ || arranger_.pending(); }
    /// Whether the picture still changes without anything else happening: something
    /// animates, or a new arrangement is on its way.
    bool animating() const { return ticker_.isActive() || arrangementPending(); }
    /// For tests: `hold` runs on the arrangement's worker with each arrangement made, before it
    /// is handed back; blocking in it holds the arrangement back.
    void setArrangementHold(std::function<void()> hold) { arranger_.setHold(std::move(hold)); }
    /// Whether the picture is still being filled in, a part at a time.
    bool filling() const { return layers_.initialized() && layers_.filling(); }
    /// Ends the node glides at once, so that a benchmark can time what animates after them.
    void finishGlides();
    QLineEdit* searchField() const;
    KeyCatcher* keyCatcher() const { return keyCatcher_; }
    GraphLegendPanel* legendPanel() const { return legend_; }

signals:
    /// A new arrangement is shown.
    void arranged();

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
    /// Asks for the nodes to be placed if a relayout is pending: at once without a model, so the
    /// old one is let go of while the store hears of it, on the worker otherwise.
    void ensureLayout();
    /// Swaps the arrangement in, under the transform as it is now.
    void showArrangement(GraphArrangement arrangement);
    void selectionChanged();
    /// Node looks only: the search text, for one, changes no edge.
    void restyle();
    void updateLegend();

    // Gestures and keys.
    void setPan(QPointF pan);
    void setZoom(double zoom);
    void resetView(bool animate);
    void openSearch();
    void exitCommand();
    void selectFirstMatch();
    void cycleBlastRadiusLevel();
    void cycleSibling(std::int64_t delta);
    void setHovered(std::optional<std::string> id);
    std::optional<int> nodeAt(QPointF point);
    void selectNodeAt(QPointF point);

    // Animation.
    void startTicking();
    void tick();

    // Drawing.
    GraphLayers::Frame layerFrame();
    /// Adds a part to the layers between frames at rest, showing the picture now and then.
    void fillBetweenFrames();

    ProjectStore& store_;
    KeyCatcher* keyCatcher_ = nullptr;
    GraphLegendPanel* legend_ = nullptr;

    // Settings.
    double edgeOpacityPref_ = PreferencesManager::defaultEdgeOpacity;

    // View state.
    ViewTransform transform_;
    bool showSearch_ = false;
    std::int64_t siblingLevel_ = 1;
    std::int64_t siblingIndex_ = 0;
    std::optional<std::string> lastSelectedId_;
    /// Whether the next arrangement shown starts the selection pulse.
    bool pulseOnShow_ = false;

    bool layoutPending_ = false;
    bool layoutAnimates_ = true;

    // The picture shown: made from the store as it was when the picture was asked for.
    GraphScene scene_;
    GraphPicks picks_;

    // Animations.
    GraphAnimations animations_;
    QTimer ticker_;
    QElapsedTimer clock_;
    QTimer fillTimer_;
    QElapsedTimer sinceShown_;

    NodeLooks looks_;
    GraphLayers layers_;
    GraphOverlay overlay_;
    bool labelGlyphsPainted_ = false;
    GraphGestures gestures_;
    GraphArranger arranger_;
};

} // namespace lanternmoth
