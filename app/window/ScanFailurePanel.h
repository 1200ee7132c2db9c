#pragma once
// The panel over the graph after a scan failed: the message, selectable and its lines centred,
// and "Reset".

#include "widgets/RoundedPanel.h"

class QLabel;

namespace lanternmoth {

class ProjectStore;

class ScanFailurePanel : public RoundedPanel {
    Q_OBJECT
public:
    ScanFailurePanel(ProjectStore& store, QWidget* parent = nullptr);
    /// As wide as the message's longest line needs, up to 420 points.
    QSize sizeHint() const override;

private:
    void refresh();

    ProjectStore& store_;
    QLabel* message_;
};

} // namespace lanternmoth
