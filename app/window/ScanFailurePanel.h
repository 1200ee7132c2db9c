#pragma once
// The panel over the graph after a scan failed: the message, selectable and its lines centred,
// and "Reset".

#include "widgets/RoundedPanel.h"

class QLabel;
class QPushButton;

namespace lanternmoth {

class ProjectStore;

class ScanFailurePanel : public RoundedPanel {
    Q_OBJECT
public:
    ScanFailurePanel(ProjectStore& store, QWidget* parent = nullptr);
    /// As wide as the message's longest line needs, up to 420 points.
    QSize sizeHint() const override;
    /// Gives the keyboard focus to "Reset", the panel's one action.
    void focusReset();

private:
    void refresh();

    ProjectStore& store_;
    QLabel* message_;
    QPushButton* reset_;
};

} // namespace lanternmoth
