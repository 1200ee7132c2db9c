#include "Config/LanternmothConfig.h"

#include "Support/FileBytes.h"
#include "Support/Paths.h"

namespace lanternmoth {

const LanternmothConfig& LanternmothConfig::defaultConfig() {
    static const LanternmothConfig config{
        {"**/node_modules/**", "**/.git/**", "**/.build/**", "**/DerivedData/**", "**/dist/**", "**/build/**"},
        3,
        std::nullopt};
    return config;
}

std::optional<LanternmothConfig> LanternmothConfig::loadIfPresent(const std::filesystem::path& projectRoot) {
    for (const auto& candidate : {projectRoot / "lanternmoth.json", projectRoot / ".lanternmoth" / "config.json"}) {
        if (!pathExists(candidate)) continue;
        // The first candidate that exists is the only one tried, even when it turns out unusable.
        auto bytes = readFileIfPossible(candidate);
        if (!bytes) return std::nullopt;
        try {
            return configFromJson(json_fields::parse(*bytes));
        } catch (const DecodeError&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

Json toJson(const LanternmothConfig& config) {
    Json out{{"exclude", config.exclude}, {"maxDepth", config.maxDepth}};
    if (config.enabledLanguages) out["enabledLanguages"] = *config.enabledLanguages;
    return out;
}

LanternmothConfig configFromJson(const Json& value) {
    using namespace json_fields;
    LanternmothConfig config;
    config.exclude = requireStringArray(value, "exclude");
    config.maxDepth = requireInteger(value, "maxDepth");
    if (const Json* languages = optional(value, "enabledLanguages"))
        config.enabledLanguages = asStringArray(*languages, "enabledLanguages");
    return config;
}

} // namespace lanternmoth
