#pragma once
// The command line of lanternmoth-bench: one sub-command and its options.

#include "SymbolScanner.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lanternmoth::bench {

/// A command line that cannot be run; the message says what is wrong, for the usage text.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Command { scan, compare, gen, exportGraph, guiScan, frames };

struct BenchOptions {
    Command command = Command::scan;
    /// The project folder for scan, compare and export, the output folder for gen.
    std::filesystem::path folder;
    /// The defaults are what the application passes to the scanner.
    std::int64_t parallel = SymbolScanner::defaultMaxConcurrentParses;
    std::int64_t batch = SymbolScanner::defaultBatchSize;
    /// Where scan (--export) and export (--out) write; required for export.
    std::optional<std::filesystem::path> exportFile;
    /// Only for export, where it is required: "json", "dot", "svg" or "png", checked by the
    /// export command itself, which knows the formats.
    std::string format;
    /// Only for scan: cancel the scan after this many milliseconds and report how long it took
    /// to end.
    std::optional<std::int64_t> cancelAfterMs;
    /// Only for gen, which needs either: a synthetic project of that many files, or one file
    /// of a named shape repeated `files` times.
    std::int64_t files = 0;
    std::optional<std::string> shape;
    /// Only for frames: the shape of a synthetic project to write into the folder first.
    std::int64_t symbols = 0;
    std::int64_t edges = 0;
};

/// Reads the arguments after the program name. Throws UsageError for an unknown command or
/// option, a missing value, a value that is not a positive integer, or an option the command
/// does not take.
BenchOptions parseCommandLine(const std::vector<std::string>& arguments);

/// The text printed with a usage error.
std::string usageText();

} // namespace lanternmoth::bench
