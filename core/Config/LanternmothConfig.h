#pragma once
// The configuration of one scan, and the per-project configuration file that may set it.

#include "Support/JsonFields.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lanternmoth {

struct LanternmothConfig {
    /// Glob patterns; a project-relative path matching any of them is skipped by the walk.
    std::vector<std::string> exclude;
    /// The deepest impact level computed for a selection; the scanner ignores it.
    std::int64_t maxDepth = 3;
    /// The depths a user can choose; a depth from the settings or a project file is brought
    /// into them.
    static constexpr int lowestMaxDepth = 1;
    static constexpr int highestMaxDepth = 12;
    static constexpr std::int64_t clampedMaxDepth(std::int64_t depth) {
        return std::clamp<std::int64_t>(depth, lowestMaxDepth, highestMaxDepth);
    }
    /// Plugin ids ("js-family", "python"); absent or empty means every plugin.
    std::optional<std::vector<std::string>> enabledLanguages;

    bool operator==(const LanternmothConfig&) const = default;

    /// The store's configuration before the first scan.
    static const LanternmothConfig& defaultConfig();

    /// "lanternmoth.json" in the root, else ".lanternmoth/config.json": the first that exists
    /// is the only one read. Unreadable or undecodable gives nothing, and so does a file too
    /// large for the memory left to read or decode it.
    static std::optional<LanternmothConfig> loadIfPresent(const std::filesystem::path& projectRoot);
};

Json toJson(const LanternmothConfig& config);
/// Strict decoding of the file's bytes; throws DecodeError, and std::bad_alloc when memory runs
/// out (which never ends the process while a partly decoded document is taken apart).
LanternmothConfig decodeConfig(std::string_view bytes);

} // namespace lanternmoth
