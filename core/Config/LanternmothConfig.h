#pragma once
// The configuration of one scan, and the per-project configuration file that may set it.

#include "Support/JsonFields.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lanternmoth {

struct LanternmothConfig {
    /// Glob patterns; a project-relative path matching any of them is skipped by the walk.
    std::vector<std::string> exclude;
    /// The deepest impact level computed for a selection; the scanner ignores it.
    std::int64_t maxDepth = 3;
    /// Plugin ids ("js-family", "python"); absent or empty means every plugin.
    std::optional<std::vector<std::string>> enabledLanguages;

    bool operator==(const LanternmothConfig&) const = default;

    /// The store's configuration before the first scan.
    static const LanternmothConfig& defaultConfig();

    /// "lanternmoth.json" in the root, else ".lanternmoth/config.json": the first that exists
    /// is the only one read. Unreadable or undecodable gives nothing.
    static std::optional<LanternmothConfig> loadIfPresent(const std::filesystem::path& projectRoot);
};

Json toJson(const LanternmothConfig& config);
/// Strict decoding; throws DecodeError.
LanternmothConfig configFromJson(const Json& value);

} // namespace lanternmoth
