#pragma once
// The project's TypeScript/JavaScript path mapping: "compilerOptions" "baseUrl" and "paths" of
// the root's "tsconfig.json" or "jsconfig.json". Loaded once per scan and only read afterwards,
// so every per-file analysis may share one resolver.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lanternmoth {

namespace fs = std::filesystem;

struct TSConfigResolver {
    struct Config {
        /// The folder holding the configuration file: the project root.
        fs::path configDir;
        /// As written: relative to `configDir`, or absolute.
        std::optional<std::string> baseUrl;
        /// Pattern → targets, in the file's order, which is the order wildcard keys are tried in.
        std::vector<std::pair<std::string, std::vector<std::string>>> paths;

        bool operator==(const Config&) const = default;
    };

    Config config;

    /// Nothing when the root has neither file, or when the first of the two that exists cannot be
    /// read, is not UTF-8 or is not a JSON object once comments and trailing commas are gone, or
    /// is too large for the memory left to read or decode it; the other file is never consulted
    /// then, so a broken tsconfig is not silently replaced.
    static std::optional<TSConfigResolver> loadIfPresent(const fs::path& projectRoot);

    /// A bare specifier through exact keys, then wildcard keys, then as a path under the base
    /// folder; the location of an existing file or folder, or nothing.
    std::optional<std::string> resolveNonRelative(std::string_view specifier) const;
};

/// The first existing candidate of `target` taken under `baseDir`.
std::optional<std::string> resolveTarget(std::string_view target, const fs::path& baseDir);

/// Module lookup from a base location: a last component with an extension is only itself;
/// otherwise base.ts, .tsx, .js, .jsx, then base/index.ts, .tsx, .js, .jsx. The first that exists.
std::optional<std::string> firstExistingFile(const std::string& base);

/// Removes comments and trailing commas (before "]" or "}") so that a JSONC configuration reads
/// as strict JSON. String literals are copied untouched: URLs and "@/*" keys contain "//" and "/*".
std::string sanitizeJSON5ish(std::string_view text);

} // namespace lanternmoth
