#pragma once
// The empty state over the graph: the drop invitation, the stance line and the recent
// projects as chips.

#include <QWidget>

class QGridLayout;
class QLabel;

namespace lanternmoth {

class ProjectStore;

class DropOverlayView : public QWidget {
    Q_OBJECT
public:
    DropOverlayView(ProjectStore& store, QWidget* parent = nullptr);
    void setTargeted(bool targeted);
    /// Columns of at least 140 points with 8 between them that fit in `width`, never fewer than one.
    static int chipColumns(int width);
    /// As wide as allowed (520) while recent projects show, so their grid gets its columns.
    QSize sizeHint() const override;

signals:
    /// The chip holding the keyboard focus went and no chip is left to take it.
    void focusedChipRemoved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuildChips();

    ProjectStore& store_;
    bool targeted_ = false;
    QWidget* recentSection_;
    QGridLayout* chips_;
    int chipColumns_ = 0;
};

} // namespace lanternmoth
