#include "FramesCommand.h"

#include "GraphFrameBench.h"
#include "PreferencesManager.h"
#include "ScopedDataHome.h"

#include <QApplication>
#include <QSettings>

namespace lanternmoth::bench {

int runFramesCommand(const BenchOptions& options, std::ostream& out) {
    ScopedDataHome dataHome;
    int argc = 1;
    char name[] = "lanternmoth-bench";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString((dataHome.path() / "config").string()));
    PreferencesManager::registerDefaults();

    GraphFrameBenchOptions frames;
    if (options.symbols > 0)
        writeSyntheticGraphProject(options.folder, static_cast<int>(options.symbols), static_cast<int>(options.edges));
    frames.root = QString::fromStdString(std::filesystem::absolute(options.folder).string());
    return runGraphFrameBench(frames, out);
}

} // namespace lanternmoth::bench
