#pragma once
// The panel over the graph while a scan runs: a bar, the phase line, the current path, Cancel.

#include "ScanProgress.h"
#include "widgets/RoundedPanel.h"

#include <QString>

#include <cstdint>
#include <optional>

class QLabel;
class QProgressBar;

namespace lanternmoth {

class ProjectStore;

struct ProgressFigures {
    std::int64_t done = 0;
    /// The total shown: at least 1.
    std::int64_t total = 1;
    double fraction = 0;
    /// The phase word, two spaces, done "/" total, e.g. "parsing  12/40".
    QString phaseLine;
    /// The current path when there is a non-empty one.
    QString path;
};
ProgressFigures progressFigures(const std::optional<ScanProgress>& progress);

class ScanProgressPanel : public RoundedPanel {
    Q_OBJECT
public:
    ScanProgressPanel(ProjectStore& store, QWidget* parent = nullptr);

private:
    void refresh();

    ProjectStore& store_;
    QProgressBar* bar_;
    QLabel* phase_;
    QLabel* path_;
};

} // namespace lanternmoth
