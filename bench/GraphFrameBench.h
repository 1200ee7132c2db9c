#pragma once
// Frame times of the impact graph in a real window: what a benchmark prints for projects of
// different sizes. Needs a QApplication on a display with OpenGL (xcb, for instance under
// xvfb-run); the scan writes its cache where XDG_DATA_HOME points.

#include <QSize>
#include <QString>

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace lanternmoth {

struct GraphFrameBenchOptions {
    /// The project to scan; empty for a generated one of `symbols` and `edges`.
    QString root;
    int symbols = 0;
    int edges = 0;
    /// The symbol to select; the first in ascending order when absent.
    std::optional<std::string> select;
    QSize size{1440, 900};
};

/// Python modules of ten functions each, where every function calls edges / symbols others
/// spread over the whole project (through imports when they live in another module).
void writeSyntheticGraphProject(const std::filesystem::path& root, int symbols, int edges);

/// Scans the project, shows the graph and prints "symbols: N" and "call edges: M", then one
/// line "floor median ms: X p95 ms: Y" for an empty frame of the same window (see FloorFrameView),
/// "first fill ms: X" from showing the graph until its picture is complete, then one line
/// "KIND median ms: X p95 ms: Y" for each of still, hover, hit-test, pan, select and pulse. Returns 0, or 1 when the scan fails or the selection is not in the model.
int runGraphFrameBench(const GraphFrameBenchOptions& options, std::ostream& out);

} // namespace lanternmoth
