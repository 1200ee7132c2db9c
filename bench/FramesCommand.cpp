/*
 * Writes a synthetic project into the folder first when symbols is above zero, then measures graph
 * frames for its absolute path and passes on the benchmark's exit status.
 */
#include "FramesCommand.h"

#include "GraphFrameBench.h"
#include "ScratchApplication.h"

#include <filesystem>

namespace lanternmoth::bench {

int runFramesCommand(const BenchOptions& options, std::ostream& out) {
    const ScratchApplication application;

    GraphFrameBenchOptions frames;
    if (options.symbols > 0)
        writeSyntheticGraphProject(options.folder, static_cast<int>(options.symbols), static_cast<int>(options.edges));
    frames.root = QString::fromStdString(std::filesystem::absolute(options.folder).string());
    return runGraphFrameBench(frames, out);
}

} // namespace lanternmoth::bench
