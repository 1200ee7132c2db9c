#include "Config/LanternmothConfig.h"

#include "Support/FileBytes.h"
#include "Support/JsonReading.h"
#include "Support/Paths.h"

#include <new>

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
        if (!pathExists(candidate))
            continue;
        // The first candidate that exists is the only one tried, even when it turns out unusable.
        auto bytes = readFileIfPossible(candidate);
        if (!bytes)
            return std::nullopt;
        try {
            return decodeConfig(*bytes);
        } catch (const DecodeError&) {
            return std::nullopt;
        } catch (const std::bad_alloc&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

Json toJson(const LanternmothConfig& config) {
    Json out{{"exclude", config.exclude}, {"maxDepth", config.maxDepth}};
    if (config.enabledLanguages)
        out["enabledLanguages"] = *config.enabledLanguages;
    return out;
}

namespace {

std::vector<std::string> stringArray(JsonElement value, const char* name) {
    const std::vector<std::string_view> texts = json_reading::asStringArray(value, name);
    return {texts.begin(), texts.end()};
}

} // namespace

LanternmothConfig decodeConfig(std::string_view bytes) {
    // Read with the parser that keeps a document in a few flat buffers: taking apart a
    // partly built tree of values can itself need memory, which is gone at that point.
    return json_reading::decodeDocument(bytes, [](JsonElement value) {
        using namespace json_reading;
        LanternmothConfig config;
        config.exclude = stringArray(require(value, "exclude"), "exclude");
        config.maxDepth = requireInteger(value, "maxDepth");
        if (auto languages = optional(value, "enabledLanguages"))
            config.enabledLanguages = stringArray(*languages, "enabledLanguages");
        return config;
    });
}

} // namespace lanternmoth
