#pragma once
// The main window: sidebar and impact graph side by side, the scan-state panel over the graph,
// drops anywhere, the toolbar, the "Export failed" alert and the onboarding overlay.

#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <vector>

class QAction;
class QMessageBox;
class QToolButton;

namespace lanternmoth {

class DropOverlayView;
class LayeredArea;
class ProjectStore;
class ScanFailurePanel;
class ScanProgressPanel;
class WindowDialogs;

class ContentView : public QMainWindow {
    Q_OBJECT
public:
    explicit ContentView(ProjectStore& store, QWidget* parent = nullptr);
    ~ContentView() override;

    /// "Open Project…" (Ctrl+O), shared with the File menu so the shortcut has one owner.
    QAction* openProjectAction() const { return openProject_; }
    /// The card shown over both columns while the store's onboarding flag is on.
    void setOnboardingOverlay(QWidget* overlay);
    /// True while a drag carrying a local file hovers over the window.
    bool dropTargeted() const { return dropTargeted_; }

protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolbar();
    void applyColorScheme();
    void showScanStateLayer();
    void showExportError();
    void placeOverlay();
    void showOnboardingOverlay();
    void setDropTargeted(bool targeted);
    /// When `layer` hides while it holds the keyboard focus, the focus goes to the graph.
    void returnFocusWhenHidden(QWidget* layer);

    ProjectStore& store_;
    std::unique_ptr<WindowDialogs> dialogs_;
    QPalette systemPalette_;
    bool dropTargeted_ = false;

    QAction* openProject_ = nullptr;
    QToolButton* exportButton_ = nullptr;
    QWidget* graphArea_ = nullptr;
    LayeredArea* detail_ = nullptr;
    DropOverlayView* dropCard_ = nullptr;
    ScanProgressPanel* progressPanel_ = nullptr;
    ScanFailurePanel* failurePanel_ = nullptr;
    QWidget* onboarding_ = nullptr;
    std::vector<QWidget*> focusReturningLayers_;
    QPointer<QMessageBox> exportAlert_;
};

} // namespace lanternmoth
