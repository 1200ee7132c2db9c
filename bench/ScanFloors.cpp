/*
 * Times the unavoidable part of a scan, cut off at a chosen depth. The accepted files and their
 * plugins are gathered first, then the queries are compiled if the depth needs them, and only then
 * does the clock start. Worker threads take one file each and run its steps in order, stopping
 * early at the shallower depths. They share the file list, the plugin table and the query table,
 * which stay unchanged while the threads run.
 */
#include "ScanFloors.h"

#include "Cache/Hashing.h"
#include "Config/LanternmothConfig.h"
#include "Languages/JSFamilyPlugin.h"
#include "Languages/PythonPlugin.h"
#include "support/ParallelFor.h"
#include "Parsing/QuerySet.h"
#include "Parsing/TreeSitter.h"
#include "Parsing/Utf16Text.h"
#include "ResourceUsage.h"
#include "Support/FileBytes.h"
#include "SymbolScanner.h"

#include <optional>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace lanternmoth::bench {

namespace {

// Both forms of one extension's queries, built from the same sources, so that the two query depths
// compare the way of running them and not the patterns.
struct FileQueries {
    std::vector<ts::Query> separate;
    // Optional because the table creates an entry empty, before the grammar and sources are at
    // hand; compileQueries fills it for every entry.
    std::optional<ts::QuerySet> onePass;
};
using QueryTable = std::unordered_map<std::string, FileQueries>;

/// The exact texts the plugin compiles; a plugin this program does not know adds no queries,
/// which only lowers the floor.
std::vector<std::string_view> querySourcesOf(const LanguagePlugin& plugin) {
    if (dynamic_cast<const JSFamilyPlugin*>(&plugin)) return JSFamilyPlugin::querySources();
    if (dynamic_cast<const PythonPlugin*>(&plugin)) return PythonPlugin::querySources();
    return {};
}

/// Per extension, each query compiled against the grammar the plugin names for it. A query
/// that does not compile is left out, as the plugin then skips that pass.
QueryTable compileQueries(const PluginByExt& pluginByExt) {
    QueryTable table;
    for (const auto& [ext, plugin] : pluginByExt) {
        // Keyed by extension and not by plugin, since a plugin may name a different grammar for
        // each of its extensions.
        FileQueries& queries = table[ext];
        const std::vector<std::string_view> sources = querySourcesOf(*plugin);
        for (std::string_view source : sources)
            if (auto query = ts::Query::compile(plugin->language(ext), source)) queries.separate.push_back(std::move(*query));
        queries.onePass.emplace(plugin->language(ext), sources);
    }
    return table;
}

// The callbacks are empty on purpose: finding the matches is the cost to measure, not using them.
void drainMatches(const FileQueries& queries, FloorDepth depth, const TSTree* tree) {
    if (depth == FloorDepth::onePassQuery) {
        queries.onePass->forEachMatch(tree, nullptr, [](std::size_t, const ts::Match&) {});
        return;
    }
    for (const ts::Query& query : queries.separate) ts::forEachMatch(query, tree, nullptr, [](const ts::Match&) {});
}

void runFloorStep(const EnumeratedFile& file, const LanguagePlugin& plugin, FloorDepth depth,
                  const QueryTable& queries) {
    const std::string bytes = readFileBytes(file.url);
    static_cast<void>(sha256Hex(bytes)); // wanted for its cost alone
    if (depth == FloorDepth::readAndHash) return;

    const std::u16string text = utf8ToUtf16(bytes);
    // The parser is made anew for each file, so its setup is part of the measured time and no
    // parser is shared between threads.
    ts::Parser parser;
    parser.setLanguage(plugin.language(file.ext));
    ts::TreePtr tree = parser.parseUtf16(text);
    if (!tree) throw std::runtime_error("no syntax tree for " + file.url.string());
    if (depth == FloorDepth::parse) return;

    // Reached only at the query depths, for which measureFloor has filled the table; at() would
    // throw for an extension without an entry.
    drainMatches(queries.at(file.ext), depth, tree.get());
}

} // namespace

AcceptedFiles acceptedFiles(const std::filesystem::path& root) {
    const SymbolScanner scanner = SymbolScanner::withDefaultPlugins();
    const LanternmothConfig& config = LanternmothConfig::defaultConfig();
    // The plugin table has to be complete before the walk, which receives it, while the file list
    // starts empty and grows through the callback.
    AcceptedFiles accepted{{}, makePluginByExt(activePlugins(scanner.plugins, config.enabledLanguages))};
    walkSourceFiles(root, PathGlobMatcher(config.exclude), accepted.pluginByExt, {},
                    [&](EnumeratedFile&& file) { accepted.files.push_back(std::move(file)); });
    return accepted;
}

double measureFloor(const AcceptedFiles& accepted, FloorDepth depth, std::size_t threads) {
    // The comparison relies on the order in which FloorDepth declares its values: a depth placed
    // before query gets an empty table.
    const QueryTable queries = depth >= FloorDepth::query ? compileQueries(accepted.pluginByExt) : QueryTable();
    Stopwatch stopwatch;
    parallelFor(accepted.files.size(), threads, [&](std::size_t i) {
        const EnumeratedFile& file = accepted.files[i];
        runFloorStep(file, *accepted.pluginByExt.at(file.ext), depth, queries);
    });
    return stopwatch.elapsedSeconds();
}

} // namespace lanternmoth::bench
