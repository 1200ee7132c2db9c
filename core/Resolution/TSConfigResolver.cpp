/*
 * Maps bare import specifiers to existing paths by the project's own path settings. Loading checks
 * that the configuration is UTF-8, strips comments and trailing commas, decodes the rest, and
 * copies the two options into a Config that owns its strings. Lookup reads that Config without
 * changing it: exact keys, wildcard keys and the plain path all end in firstExistingFile, which
 * probes the file system. An option of the wrong type is dropped without failing the load, while a
 * document that does not parse yields no resolver.
 */
#include "Resolution/TSConfigResolver.h"

#include "Support/FileBytes.h"
#include "Support/JsonReading.h"
#include "Support/Paths.h"

#include <utf8proc.h>

#include <algorithm>
#include <new>
#include <unordered_map>

namespace lanternmoth {

namespace {

bool isValidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(bytes.data());
    auto left = static_cast<utf8proc_ssize_t>(bytes.size());
    while (left > 0) {
        utf8proc_int32_t scalar = 0;
        // Gives the byte length of the next character, or a negative error code for a malformed or
        // cut-off sequence.
        utf8proc_ssize_t length = utf8proc_iterate(p, left, &scalar);
        if (length < 0)
            return false;
        p += length;
        left -= length;
    }
    return true;
}

/// The targets of one "paths" member, when it is an array made only of strings.
std::optional<std::vector<std::string>> targetsOf(JsonElement value) {
    if (!value.is_array())
        return std::nullopt;
    std::vector<std::string> targets;
    // value_unsafe skips the error check, so the type test above has to come first; the same holds
    // for the strings below.
    const json_reading::JsonArray array = value.get_array().value_unsafe();
    for (JsonElement target : array) {
        if (!target.is_string())
            return std::nullopt;
        targets.emplace_back(target.get_string().value_unsafe());
    }
    return targets;
}

/// The "paths" members in the file's order; a repeated key keeps its first place and its last
/// value.
std::vector<std::pair<std::string, std::vector<std::string>>> pathsOf(JsonElement paths) {
    // An unusable value still occupies its key's place, because a later duplicate may replace it,
    // or may itself be the bad one. With "a": ["x"], "b": ["y"], "a": 5, the second "a" empties
    // the first entry and only "b" is kept.
    std::vector<std::pair<std::string, std::optional<std::vector<std::string>>>> found;
    // The keys are views into the parsed document, which outlives this map.
    std::unordered_map<std::string_view, std::size_t> placeOf;
    const simdjson::dom::object members = paths.get_object().value_unsafe();
    for (const auto member : members) {
        auto [place, added] = placeOf.emplace(member.key, found.size());
        if (added)
            found.emplace_back(std::string(member.key), targetsOf(member.value));
        else
            found[place->second].second = targetsOf(member.value);
    }
    std::vector<std::pair<std::string, std::vector<std::string>>> kept;
    for (auto& [key, targets] : found)
        if (targets)
            kept.emplace_back(std::move(key), std::move(*targets));
    return kept;
}

/// Takes "compilerOptions" apart; anything but the two members it knows is ignored.
TSConfigResolver::Config readConfig(JsonElement document, fs::path configDir) {
    TSConfigResolver::Config config{std::move(configDir), std::nullopt, {}};
    auto options = json_reading::optional(document, "compilerOptions");
    if (!options || !options->is_object())
        return config;
    if (auto baseUrl = json_reading::optional(*options, "baseUrl"); baseUrl && baseUrl->is_string())
        config.baseUrl = std::string(baseUrl->get_string().value_unsafe());
    if (auto paths = json_reading::optional(*options, "paths"); paths && paths->is_object())
        config.paths = pathsOf(*paths);
    return config;
}

std::string replaceAll(std::string_view text, char wildcard, std::string_view replacement) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == wildcard)
            out.append(replacement);
        else
            out.push_back(c);
    }
    return out;
}

/// The first target that resolves; with `wildcardValue`, every "*" of a target stands for it.
std::optional<std::string> firstResolvedTarget(const std::vector<std::string>& targets, const fs::path& baseDir,
                                            std::optional<std::string_view> wildcardValue) {
    // A target that resolves to nothing just passes the turn to the next, so the order of the
    // array is the order of preference.
    for (const std::string& target : targets) {
        auto found = wildcardValue ? resolveTarget(replaceAll(target, '*', *wildcardValue), baseDir)
                                   : resolveTarget(target, baseDir);
        if (found)
            return found;
    }
    return std::nullopt;
}

} // namespace

std::optional<TSConfigResolver> TSConfigResolver::loadIfPresent(const fs::path& projectRoot) {
    for (const char* name : {"tsconfig.json", "jsconfig.json"}) {
        fs::path file = projectRoot / name;
        if (!pathExists(file))
            continue;
        std::optional<std::string> bytes = readFileIfPossible(file);
        if (!bytes || !isValidUtf8(*bytes))
            return std::nullopt;
        // Read with the parser that keeps a document in a few flat buffers: taking apart a
        // partly built tree of values can itself need memory, which is gone when it runs out.
        try {
            // The callback returns a resolver made of copied strings, so nothing in it points into
            // the parsed document.
            return json_reading::decodeDocument(sanitizeJSON5ish(*bytes), [&](JsonElement document) {
                if (!document.is_object())
                    throw DecodeError("not an object");
                return std::optional(TSConfigResolver{readConfig(document, file.parent_path())});
            });
        } catch (const DecodeError&) {
            // DocumentTooLargeError derives from DecodeError and so ends here as well.
            return std::nullopt;
        } catch (const std::bad_alloc&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<std::string> TSConfigResolver::resolveNonRelative(std::string_view specifier) const {
    // An absent or empty baseUrl means the configuration's folder. An absolute one replaces that
    // folder, since joining a path with an absolute path yields the latter.
    const fs::path baseDir = config.baseUrl && !config.baseUrl->empty()
                                 ? fs::path(standardizePath(config.configDir / *config.baseUrl))
                                 : config.configDir;

    // A key that matches but has no existing target does not end the search; the wildcard keys and
    // the plain path still get their turn.
    for (const auto& [key, targets] : config.paths)
        if (key == specifier)
            if (auto found = firstResolvedTarget(targets, baseDir, std::nullopt))
                return found;

    for (const auto& [key, targets] : config.paths) {
        std::size_t star = key.find('*');
        if (star == std::string::npos)
            continue;
        // Only the first star splits the key; a second one would be a literal part of the suffix.
        std::string_view prefix = std::string_view(key).substr(0, star);
        std::string_view suffix = std::string_view(key).substr(star + 1);
        // The length test keeps prefix and suffix from overlapping. For the key "ab*bc", the
        // specifier "abc" starts and ends correctly but has 3 characters where 4 are needed, and
        // the unsigned subtraction below would wrap around.
        if (specifier.size() < prefix.size() + suffix.size() || !specifier.starts_with(prefix) ||
            !specifier.ends_with(suffix))
            continue;
        std::string_view middle = specifier.substr(prefix.size(), specifier.size() - prefix.size() - suffix.size());
        if (auto found = firstResolvedTarget(targets, baseDir, middle))
            return found;
    }

    return resolveTarget(specifier, baseDir);
}

std::optional<std::string> resolveTarget(std::string_view target, const fs::path& baseDir) {
    return firstExistingFile(standardizePath(baseDir / target));
}

std::optional<std::string> firstExistingFile(const std::string& base) {
    // A NUL would cut the path short at the system call and probe some other file.
    if (base.find('\0') != std::string::npos)
        return std::nullopt;
    if (!pathExtension(base).empty()) {
        if (pathExists(base))
            return base;
        return std::nullopt;
    }
    // Files come before folders: for "src/ui", an existing "src/ui.js" wins over
    // "src/ui/index.ts".
    for (const char* suffix : {".ts", ".tsx", ".js", ".jsx", "/index.ts", "/index.tsx", "/index.js", "/index.jsx"}) {
        std::string candidate = base + suffix;
        if (pathExists(candidate))
            return candidate;
    }
    return std::nullopt;
}

// Makes one pass over the bytes; each branch copies or skips a piece and moves `i` past it.
// Strings are handled first, so that comment marks inside them are not seen as comments.
std::string sanitizeJSON5ish(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            std::size_t end = i + 1;
            // A backslash takes the next character with it, so an escaped quote does not end the
            // string. On a string cut off after a backslash this steps past the end, hence the
            // clamp below.
            while (end < text.size() && text[end] != '"')
                end += text[end] == '\\' ? 2 : 1;
            end = std::min(end + 1, text.size());
            out.append(text.substr(i, end - i));
            i = end;
        } else if (text.substr(i, 2) == "/*") {
            std::size_t close = text.find("*/", i + 2);
            // Left in place when unterminated, so that the file does not parse.
            if (close == std::string_view::npos) {
                out.append(text.substr(i));
                break;
            }
            i = close + 2;
        } else if (text.substr(i, 2) == "//") {
            // Stops at the line break, which the next round copies as ordinary text.
            i = text.find_first_of("\n\r", i);
            if (i == std::string_view::npos)
                break;
        } else if (c == ']' || c == '}') {
            std::size_t last = out.find_last_not_of(" \t\n\r\f\v");
            // The last visible character is a comma outside any string: strings end in '"'.
            if (last != std::string::npos && out[last] == ',')
                out.erase(last);
            out.push_back(c);
            ++i;
        } else {
            out.push_back(c);
            ++i;
        }
    }
    return out;
}

} // namespace lanternmoth
