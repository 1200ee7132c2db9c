#pragma once
// The panel over the graph after a scan failed: the message, selectable, and "Reset".

#include "RoundedPanel.h"

class QLabel;

namespace lanternmoth {

class ProjectStore;

class ScanFailurePanel : public RoundedPanel {
    Q_OBJECT
public:
    ScanFailurePanel(ProjectStore& store, QWidget* parent = nullptr);

private:
    void refresh();

    ProjectStore& store_;
    QLabel* message_;
};

} // namespace lanternmoth
