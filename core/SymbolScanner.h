#pragma once
// Source indexing: turns one project folder into one project model.

#include "ScanProgress.h"
#include "Config/LanternmothConfig.h"
#include "ImpactGraph.h"
#include "Languages/LanguagePlugin.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lanternmoth {

class SymbolScannerError : public std::exception {
public:
    enum class Case { parseFailed, queryFailed, cancelled };

    static SymbolScannerError parseFailed(std::filesystem::path url);
    /// parseFailed for a file whose syntax tree outgrew the `budget` bytes the scan's parses
    /// may take.
    static SymbolScannerError parseOutgrewMemory(std::filesystem::path url, std::uint64_t budget);
    /// parseFailed for a file whose analysis ran out of memory.
    static SymbolScannerError analysisOutOfMemory(std::filesystem::path url);
    static SymbolScannerError queryFailed();
    static SymbolScannerError cancelled();

    Case kind() const { return case_; }
    /// The source file, for parseFailed.
    const std::filesystem::path& url() const { return url_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    SymbolScannerError(Case c, std::filesystem::path url, std::string message);
    Case case_;
    std::filesystem::path url_;
    std::string message_;
};

using ScanProgressCallback = std::function<void(const ScanProgress&)>;
/// Polled from the scanning thread and from worker threads at once: must be thread-safe, and
/// once it has answered true it must keep answering true.
using ScanCancelCallback = std::function<bool()>;

using PluginList = std::vector<std::shared_ptr<const LanguagePlugin>>;

struct SymbolScanner {
    /// What the application asks of a scan, and the benchmark's defaults.
    static constexpr std::int64_t defaultBatchSize = 200;
    static constexpr std::int64_t defaultMaxConcurrentParses = 4;

    /// In registration order; a later plugin wins an extension that two claim.
    PluginList plugins;

    explicit SymbolScanner(PluginList plugins);
    /// The application's scanner: the JavaScript-family plugin, then the Python plugin.
    static SymbolScanner withDefaultPlugins();

    /// The number of files a scan would accept; the count so far when cancelled.
    std::int64_t countSourceFiles(const std::filesystem::path& rootURL, const LanternmothConfig& config,
                                  const ScanCancelCallback& isCancelled = {}) const;

    /// Runs on the calling thread; the per-file steps run on worker threads, at most
    /// `maxConcurrentParses` at once, within batches of at most `batchSize` files, as do the
    /// parts of linking. Fresh records are written on a thread of their own, and the final
    /// probe ledger is stored on another while linking runs.
    /// Throws SymbolScannerError, std::filesystem::filesystem_error for an unreadable source
    /// file, or ts::LanguageError for a grammar the runtime rejects.
    ProjectIR scanProject(const std::filesystem::path& rootURL, const LanternmothConfig& config, std::int64_t batchSize,
                          std::int64_t maxConcurrentParses, std::optional<std::int64_t> knownFileCount,
                          const ScanProgressCallback& progress = {}, const ScanCancelCallback& isCancelled = {}) const;
};

} // namespace lanternmoth
