#include "Resolution/TSConfigResolver.h"

#include "Support/FileBytes.h"
#include "Support/Paths.h"

#include <nlohmann/json.hpp>
#include <utf8proc.h>

#include <algorithm>

namespace lanternmoth {

namespace {

// Ordered so that "paths" keeps the file's order of keys.
using OrderedJson = nlohmann::ordered_json;

bool isValidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(bytes.data());
    auto left = static_cast<utf8proc_ssize_t>(bytes.size());
    while (left > 0) {
        utf8proc_int32_t scalar = 0;
        utf8proc_ssize_t length = utf8proc_iterate(p, left, &scalar);
        if (length < 0) return false;
        p += length;
        left -= length;
    }
    return true;
}

/// Takes "compilerOptions" apart; anything but the two members it knows is ignored.
TSConfigResolver::Config readConfig(const OrderedJson& document, fs::path configDir) {
    TSConfigResolver::Config config{std::move(configDir), std::nullopt, {}};
    auto options = document.find("compilerOptions");
    if (options == document.end() || !options->is_object()) return config;
    if (auto baseUrl = options->find("baseUrl"); baseUrl != options->end() && baseUrl->is_string())
        config.baseUrl = baseUrl->get<std::string>();
    auto paths = options->find("paths");
    if (paths == options->end() || !paths->is_object()) return config;
    for (const auto& [key, value] : paths->items()) {
        if (!value.is_array()) continue;
        std::vector<std::string> targets;
        for (const auto& target : value) {
            if (!target.is_string()) break;
            targets.push_back(target.get<std::string>());
        }
        if (targets.size() == value.size()) config.paths.emplace_back(key, std::move(targets));
    }
    return config;
}

std::string replaceAll(std::string_view text, char wildcard, std::string_view replacement) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == wildcard) out.append(replacement);
        else out.push_back(c);
    }
    return out;
}

/// The first target that resolves; with `wildcardValue`, every "*" of a target stands for it.
std::optional<fs::path> firstResolvedTarget(const std::vector<std::string>& targets, const fs::path& baseDir,
                                            std::optional<std::string_view> wildcardValue) {
    for (const std::string& target : targets) {
        auto found = wildcardValue ? resolveTarget(replaceAll(target, '*', *wildcardValue), baseDir)
                                   : resolveTarget(target, baseDir);
        if (found) return found;
    }
    return std::nullopt;
}

} // namespace

std::optional<TSConfigResolver> TSConfigResolver::loadIfPresent(const fs::path& projectRoot) {
    for (const char* name : {"tsconfig.json", "jsconfig.json"}) {
        fs::path file = projectRoot / name;
        if (!pathExists(file)) continue;
        std::optional<std::string> bytes = readFileIfPossible(file);
        if (!bytes || !isValidUtf8(*bytes)) return std::nullopt;
        OrderedJson document = OrderedJson::parse(sanitizeJSON5ish(*bytes), nullptr, /*allow_exceptions=*/false);
        if (!document.is_object()) return std::nullopt;
        return TSConfigResolver{readConfig(document, file.parent_path())};
    }
    return std::nullopt;
}

std::optional<fs::path> TSConfigResolver::resolveNonRelative(std::string_view specifier) const {
    const fs::path baseDir = config.baseUrl && !config.baseUrl->empty()
                                 ? fs::path(standardizePath(config.configDir / *config.baseUrl))
                                 : config.configDir;

    for (const auto& [key, targets] : config.paths)
        if (key == specifier)
            if (auto found = firstResolvedTarget(targets, baseDir, std::nullopt)) return found;

    for (const auto& [key, targets] : config.paths) {
        std::size_t star = key.find('*');
        if (star == std::string::npos) continue;
        std::string_view prefix = std::string_view(key).substr(0, star);
        std::string_view suffix = std::string_view(key).substr(star + 1);
        if (specifier.size() < prefix.size() + suffix.size() || !specifier.starts_with(prefix) ||
            !specifier.ends_with(suffix))
            continue;
        std::string_view middle = specifier.substr(prefix.size(), specifier.size() - prefix.size() - suffix.size());
        if (auto found = firstResolvedTarget(targets, baseDir, middle)) return found;
    }

    return resolveTarget(specifier, baseDir);
}

std::optional<fs::path> resolveTarget(std::string_view target, const fs::path& baseDir) {
    return firstExistingFile(standardizePath(baseDir / target));
}

std::optional<fs::path> firstExistingFile(const fs::path& base) {
    // A NUL would cut the path short at the system call and probe some other file.
    if (base.native().find('\0') != std::string::npos) return std::nullopt;
    if (!pathExtension(base).empty()) {
        if (pathExists(base)) return base;
        return std::nullopt;
    }
    const std::string text = base.native();
    for (const char* suffix : {".ts", ".tsx", ".js", ".jsx", "/index.ts", "/index.tsx", "/index.js", "/index.jsx"}) {
        fs::path candidate = text + suffix;
        if (pathExists(candidate)) return candidate;
    }
    return std::nullopt;
}

std::string sanitizeJSON5ish(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            std::size_t end = i + 1;
            while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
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
            i = text.find_first_of("\n\r", i);
            if (i == std::string_view::npos) break;
        } else if (c == ']' || c == '}') {
            std::size_t last = out.find_last_not_of(" \t\n\r\f\v");
            // The last visible character is a comma outside any string: strings end in '"'.
            if (last != std::string::npos && out[last] == ',') out.erase(last);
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
