/*
 * Turns the argument list into one checked BenchOptions or throws UsageError. The first argument
 * selects the command, which fixes the options allowed; the rest are read left to right as option
 * and value pairs or as the single folder, in any order. Requirements that concern the whole line
 * are tested after the loop. A new option needs an entry in its command's set, a branch in
 * applyOption and a mention in the usage text.
 */
#include "CommandLine.h"

#include <charconv>
#include <set>

namespace lanternmoth::bench {

namespace {

std::optional<Command> commandFromWord(const std::string& word) {
    if (word == "scan") return Command::scan;
    if (word == "compare") return Command::compare;
    if (word == "gen") return Command::gen;
    if (word == "gui-scan") return Command::guiScan;
    if (word == "export") return Command::exportGraph;
    if (word == "frames") return Command::frames;
    return std::nullopt;
}

/// The options each command accepts; anything else is a mistake worth stopping for, because a
/// silently ignored "--parallel" would make a benchmark measure something else than intended.
const std::set<std::string>& optionsOf(Command command) {
    // The sets are static because the function returns references to them.
    static const std::set<std::string> scan{"--parallel", "--batch", "--export", "--cancel-after-ms"};
    static const std::set<std::string> compare{"--parallel"};
    static const std::set<std::string> gen{"--files", "--shape"};
    static const std::set<std::string> none;
    static const std::set<std::string> exportGraph{"--format", "--out"};
    static const std::set<std::string> frames{"--symbols", "--edges"};
    switch (command) {
    case Command::guiScan: return none;
    case Command::scan: return scan;
    case Command::compare: return compare;
    case Command::gen: return gen;
    case Command::exportGraph: return exportGraph;
    case Command::frames: return frames;
    }
    // Each command has its case above, so none of them gets here; a command added without one
    // would be given the options of gen.
    return gen;
}

std::int64_t positiveInteger(const std::string& option, const std::string& text) {
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // All of the text must be used: "8x" reads as 8 but stops before the "x" and is refused. Empty
    // text, a leading "+" or space and a number beyond 64 bits fail in from_chars itself, while 0
    // and -3 fail the last test.
    if (error != std::errc() || end != text.data() + text.size() || value < 1)
        throw UsageError(option + " needs a positive integer, not \"" + text + "\"");
    return value;
}

// A name that matches no branch changes nothing, so the caller has to check it against the
// command's set first. An option given twice keeps its later value. Format and shape are stored
// here as typed, without a check of the word.
void applyOption(BenchOptions& options, const std::string& option, const std::string& value) {
    if (option == "--parallel") options.parallel = positiveInteger(option, value);
    else if (option == "--batch") options.batch = positiveInteger(option, value);
    else if (option == "--files") options.files = positiveInteger(option, value);
    else if (option == "--export" || option == "--out") options.exportFile = value;
    else if (option == "--format") options.format = value;
    else if (option == "--symbols") options.symbols = positiveInteger(option, value);
    else if (option == "--edges") options.edges = positiveInteger(option, value);
    else if (option == "--shape") options.shape = value;
    else if (option == "--cancel-after-ms") options.cancelAfterMs = positiveInteger(option, value);
}

} // namespace

BenchOptions parseCommandLine(const std::vector<std::string>& arguments) {
    if (arguments.empty()) throw UsageError("no command given");
    std::optional<Command> command = commandFromWord(arguments[0]);
    if (!command) throw UsageError("unknown command \"" + arguments[0] + "\"");

    BenchOptions options;
    options.command = *command;
    bool haveFolder = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Two dashes make an option, so a word with a single dash is taken as the folder.
        if (argument.starts_with("--")) {
            if (!optionsOf(*command).contains(argument))
                throw UsageError("\"" + arguments[0] + "\" does not take " + argument);
            if (i + 1 >= arguments.size()) throw UsageError(argument + " needs a value");
            // The next argument is the value whatever it looks like, and the increment keeps the
            // loop from reading it again. In "scan src --parallel 4" the option is at index 2, the
            // 4 at index 3 is used here, and the loop ends.
            applyOption(options, argument, arguments[++i]);
        } else if (!haveFolder) {
            options.folder = argument;
            haveFolder = true;
        } else {
            throw UsageError("unexpected argument \"" + argument + "\"");
        }
    }
    if (!haveFolder) throw UsageError("\"" + arguments[0] + "\" needs a folder");
    // A given count is at least 1, so 0 can only mean that the option was left out.
    if (*command == Command::gen && options.files == 0) throw UsageError("gen needs --files N");
    // The two tests differ when just one of the counts was given; both or neither pass.
    if (*command == Command::frames && (options.symbols > 0) != (options.edges > 0))
        throw UsageError("frames needs --symbols and --edges together");
    // The format has no separate "not given" state, so an empty value counts as missing too.
    if (*command == Command::exportGraph && (options.format.empty() || !options.exportFile))
        throw UsageError("export needs --format and --out");
    return options;
}

// The defaults are read from the scanner's constants, so the text follows when those change.
std::string usageText() {
    return "usage:\n"
           "  lanternmoth-bench scan ROOT [--parallel N] [--batch N] [--export FILE] [--cancel-after-ms N]\n"
           "  lanternmoth-bench compare ROOT [--parallel N]\n"
           "  lanternmoth-bench gen DIR --files N [--shape js-deep|py-deep|js-wide|js-rows|js-bundle]\n"
           "    (with --shape: one file of that shape, N terms or lines)\n"
           "  lanternmoth-bench frames DIR [--symbols N --edges M]  # graph frame times and their floor (needs a display)\n"
           "  lanternmoth-bench gui-scan ROOT          # the window's event-loop gaps during a scan\n"
           "  lanternmoth-bench export ROOT --format json|dot|svg|png --out FILE\n"
           "defaults: --parallel " +
           std::to_string(SymbolScanner::defaultMaxConcurrentParses) + ", --batch " +
           std::to_string(SymbolScanner::defaultBatchSize) + "\n";
}

} // namespace lanternmoth::bench
