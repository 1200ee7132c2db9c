#include "Resolution/PythonImportResolution.h"

#include "Support/Paths.h"

#include <utf8proc.h>

namespace lanternmoth {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxRepeatedModuleBytes = 1 << 20;

bool isWhiteSpace(utf8proc_int32_t c) {
    if ((c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029)
        return true;
    return utf8proc_category(c) == UTF8PROC_CATEGORY_ZS;
}

/// The components of a dotted name, empty ones dropped.
std::vector<std::string> dottedComponents(std::string_view name) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t dot = name.find('.', start);
        std::string_view part =
            name.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (!part.empty())
            parts.emplace_back(part);
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return parts;
}

std::vector<std::string> commaParts(std::string_view text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        std::string part = trimWhiteSpace(
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (!part.empty())
            parts.push_back(std::move(part));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return parts;
}

/// The statement on one line: comments dropped; backslash continuations, line breaks and the
/// parentheses that group the names of the "from" form turned into spaces, so that
/// "from m import(a)" still reads. An import statement holds no string literal and no other
/// parentheses, so every "#" starts a comment and every parenthesis groups names.
std::string joinLogicalLine(std::string_view statement) {
    std::string line;
    line.reserve(statement.size());
    for (std::size_t i = 0; i < statement.size(); ++i) {
        char c = statement[i];
        if (c == '#') {
            while (i + 1 < statement.size() && statement[i + 1] != '\n' && statement[i + 1] != '\r')
                ++i;
            continue;
        }
        if (c == '\\' || c == '\n' || c == '\r' || c == '(' || c == ')')
            c = ' ';
        line.push_back(c);
    }
    return trimWhiteSpace(line);
}

PythonResolution resolvedAt(const std::string& location, const fs::path& root) {
    return {PythonResolution::Outcome::resolved, relativePath(location, root)};
}

/// A component of a dotted name stands for one entry of its folder. One holding "/" would make
/// the path start over elsewhere, even outside the project, and the file system reads a NUL byte
/// as the end of the path, so a component with either names nothing.
bool namesOneEntry(std::string_view component) {
    return component.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

/// The package ("x/y/__init__.py") or else the module ("x/y.py") of a dotted name under `base`.
std::optional<std::string> resolveDotted(const std::string& base, std::string_view dotted) {
    std::string p = base;
    for (const auto& component : dottedComponents(dotted)) {
        if (!namesOneEntry(component))
            return std::nullopt;
        p = joinPath(p, component);
    }
    if (std::string package = joinPath(p, "__init__.py"); pathExists(package))
        return package;
    if (std::string module = p + ".py"; pathExists(module))
        return module;
    return std::nullopt;
}

} // namespace

std::string trimWhiteSpace(std::string_view text) {
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    std::size_t begin = 0, end = text.size();
    // Leading white space.
    while (begin < end) {
        utf8proc_int32_t c = -1;
        utf8proc_ssize_t n = utf8proc_iterate(bytes + begin, static_cast<utf8proc_ssize_t>(end - begin), &c);
        if (n <= 0 || !isWhiteSpace(c))
            break;
        begin += static_cast<std::size_t>(n);
    }
    // Trailing white space: step back to the start of the last character each time.
    while (end > begin) {
        std::size_t start = end - 1;
        while (start > begin && (bytes[start] & 0xC0) == 0x80)
            --start;
        utf8proc_int32_t c = -1;
        utf8proc_ssize_t n = utf8proc_iterate(bytes + start, static_cast<utf8proc_ssize_t>(end - start), &c);
        if (n <= 0 || static_cast<std::size_t>(n) != end - start || !isWhiteSpace(c))
            break;
        end = start;
    }
    return std::string(text.substr(begin, end - begin));
}

std::pair<std::string, std::optional<std::string>> splitAs(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        std::size_t at = text.find(" as ", start);
        pieces.push_back(
            trimWhiteSpace(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start)));
        if (at == std::string_view::npos)
            break;
        start = at + 4;
    }
    if (pieces.size() == 2 && !pieces[0].empty() && !pieces[1].empty())
        return {pieces[0], pieces[1]};
    return {std::string(text), std::nullopt};
}

std::pair<std::size_t, std::string> splitLeadingDots(std::string_view text) {
    std::size_t dots = text.find_first_not_of('.');
    if (dots == std::string_view::npos)
        dots = text.size();
    return {dots, std::string(text.substr(dots))};
}

std::vector<ImportEntry> parsePythonImportStatement(std::string_view statement) {
    const std::string text = joinLogicalLine(statement);
    std::vector<ImportEntry> entries;
    if (text.starts_with("import ")) {
        for (const auto& part : commaParts(std::string_view(text).substr(7))) {
            auto [module, alias] = splitAs(part);
            std::vector<std::string> components = dottedComponents(module);
            std::string local = alias ? *alias : (components.empty() ? module : components.front());
            entries.push_back({std::move(local), module, module, false, std::nullopt});
        }
    } else if (text.starts_with("from ")) {
        std::size_t importAt = text.find(" import ", 5);
        if (importAt == std::string::npos)
            return entries;
        std::string module = trimWhiteSpace(std::string_view(text).substr(5, importAt - 5));
        std::string rest = trimWhiteSpace(std::string_view(text).substr(importAt + 8));
        std::vector<std::string> parts = commaParts(rest);
        // Every entry repeats the module text, in its own fields and in its diagnostic. No real
        // import comes near this bound, while a crafted one could otherwise turn a small file
        // into gigabytes of entries.
        if (module.size() * parts.size() > kMaxRepeatedModuleBytes)
            return entries;
        for (const auto& part : parts) {
            auto [name, alias] = splitAs(part);
            std::vector<std::string> components = dottedComponents(name);
            std::string local = alias ? *alias : (components.empty() ? name : components.back());
            entries.push_back({std::move(local), module, module + " import " + name, true, name});
        }
    }
    return entries;
}

PythonResolution resolvePythonModule(std::string_view moduleSpec, const fs::path& importingFile,
                                     const fs::path& rootURL, bool preferSubmodule,
                                     const std::optional<std::string>& submoduleName) {
    const std::string spec = trimWhiteSpace(moduleSpec);
    if (spec.empty())
        return {};
    auto [dots, rest] = splitLeadingDots(spec);

    std::string base;
    if (dots > 0) {
        fs::path folder = fs::path(standardizePath(importingFile)).parent_path();
        for (std::size_t i = 1; i < dots && folder.has_relative_path(); ++i)
            folder = folder.parent_path();
        base = folder.native();
    } else {
        base = rootURL.native();
        std::vector<std::string> components = dottedComponents(rest);
        std::string top = components.empty() ? rest : components.front();
        if (!namesOneEntry(top) || (!pathExists(joinPath(base, top + ".py")) && !pathExists(joinPath(base, top))))
            return {PythonResolution::Outcome::external, {}};
    }

    if (preferSubmodule && submoduleName && !submoduleName->empty()) {
        std::string candidate = rest.empty() ? *submoduleName : rest + "." + *submoduleName;
        if (auto location = resolveDotted(base, candidate))
            return resolvedAt(*location, rootURL);
    }
    if (rest.empty()) {
        if (std::string package = joinPath(base, "__init__.py"); pathExists(package))
            return resolvedAt(package, rootURL);
        return {};
    }
    if (auto location = resolveDotted(base, rest))
        return resolvedAt(*location, rootURL);
    return {};
}

} // namespace lanternmoth
