// lanternmoth-bench: scan timings, floors to compare them with, and synthetic projects to run
// them on. Prints "name: value" lines so that scripts and CI can pick the numbers out.

#include "CommandLine.h"
#include "CompareCommand.h"
#include "CorpusGenerator.h"
#include "ExportCommand.h"
#include "FramesCommand.h"
#include "GuiScanCommand.h"
#include "ScanCommand.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <stdexcept>

namespace {

int run(const lanternmoth::bench::BenchOptions& options) {
    using lanternmoth::bench::Command;
    // A scan of a folder that is not there finds nothing and would pass for a fast benchmark.
    std::error_code ec;
    const bool writesFolder = options.command == Command::gen || (options.command == Command::frames && options.symbols > 0);
    if (!writesFolder && !std::filesystem::is_directory(options.folder, ec))
        throw std::runtime_error(options.folder.string() + " is not a folder");
    switch (options.command) {
    case Command::scan: return lanternmoth::bench::runScanCommand(options, std::cout);
    case Command::compare: return lanternmoth::bench::runCompareCommand(options, std::cout);
    case Command::gen: return lanternmoth::bench::runGenCommand(options, std::cout);
    case Command::exportGraph: return lanternmoth::bench::runExportCommand(options, std::cout);
    case Command::guiScan: return lanternmoth::bench::runGuiScanCommand(options, std::cout);
    case Command::frames: return lanternmoth::bench::runFramesCommand(options, std::cout);
    }
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return run(lanternmoth::bench::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc)));
    } catch (const lanternmoth::bench::UsageError& error) {
        std::cerr << "lanternmoth-bench: " << error.what() << '\n' << lanternmoth::bench::usageText();
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "lanternmoth-bench: " << error.what() << '\n';
        return 1;
    }
}
