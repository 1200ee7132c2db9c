#pragma once
// A widget that fills itself with one background widget and centres the visible overlays on
// top of it, each at its preferred size within the area.

#include <QWidget>

#include <vector>

namespace lanternmoth {

class LayeredArea : public QWidget {
public:
    explicit LayeredArea(QWidget* parent = nullptr) : QWidget(parent) {}
    void setBackground(QWidget* background);
    void addOverlay(QWidget* overlay);
    /// Lays the children out again (after an overlay's content changed its preferred size).
    void relayout();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* background_ = nullptr;
    std::vector<QWidget*> overlays_;
};

} // namespace lanternmoth
