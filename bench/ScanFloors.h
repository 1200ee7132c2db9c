#pragma once
// Lower bounds for a scan's time: the work that any implementation of the scan, and of the
// plugins, must at least do for the files the scan accepts.

#include "Pipeline/SourceWalk.h"

#include <cstddef>
#include <filesystem>
#include <vector>

namespace lanternmoth::bench {

/// The files a scan with the default plugins and the default excludes accepts, found by the
/// scanner's own walk rule, with the plugin that takes each.
struct AcceptedFiles {
    std::vector<EnumeratedFile> files;
    PluginByExt pluginByExt;
};

AcceptedFiles acceptedFiles(const std::filesystem::path& root);

/// Each depth includes the ones before it, as a scan does them in this order for each file.
enum class FloorDepth {
    /// Read the bytes and hash them: all a warm re-scan must do.
    readAndHash,
    /// Then decode to UTF-16 and parse with the file's grammar.
    parse,
    /// Then run every query of the file's plugin over the tree, one pass per query, draining
    /// every match.
    query,
    /// The same patterns, each plugin's compiled together and run in one pass, as the plugins
    /// run them: all a cold scan must do before its own analysis and its cache writes.
    onePassQuery,
};

/// Seconds for the work of `depth` over every file on `threads` threads. Queries are compiled
/// once before the clock starts, as the plugins compile them once per process. Throws what
/// reading a file throws, and std::runtime_error when a file gives no tree.
double measureFloor(const AcceptedFiles& accepted, FloorDepth depth, std::size_t threads);

} // namespace lanternmoth::bench
