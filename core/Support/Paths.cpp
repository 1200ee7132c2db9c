/*
 * Paths are handled as text: standardizePath() brings a path to one form, and relativePath()
 * compares two such forms by prefix. The system is asked in two places, for the current folder
 * when a path is relative and for an entry in pathExists(). That answer also goes to the thread's
 * recording before it is returned.
 */
#include "Support/Paths.h"

#include "Support/PathProbeRecording.h"
#include "Support/ReachablePath.h"

#include <system_error>
#include <vector>

namespace lanternmoth {

namespace {

/// Absolute, with no empty, "." or ".." component and no "/" at the end but the root's: what
/// standardizing would give back unchanged, as most paths handed to it are.
bool isStandard(std::string_view text) {
    if (text.empty() || text.front() != '/')
        return false;
    if (text.size() == 1)
        return true;
    // A "/" at the end leaves an empty last part, so "/a/" fails here while "/a" passes.
    for (std::size_t slash = 0; slash != std::string_view::npos;) {
        const std::size_t next = text.find('/', slash + 1);
        const std::string_view part = text.substr(slash + 1, next == std::string_view::npos ? next : next - slash - 1);
        if (part.empty() || part == "." || part == "..")
            return false;
        slash = next;
    }
    return true;
}

} // namespace

std::string standardizePath(const std::string& path) {
    if (isStandard(path))
        return path;
    std::string text = path;
    if (text.empty() || text.front() != '/') {
        std::error_code ec;
        fs::path cwd = fs::current_path(ec);
        // Without a current folder, "a" becomes "//a"; the loop below drops the empty component.
        text = (ec ? std::string("/") : cwd.string()) + "/" + text;
    }
    // Views into text, which must stay unchanged until out is built.
    std::vector<std::string_view> parts;
    std::string_view rest(text);
    while (!rest.empty()) {
        std::size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // A ".." at the root is dropped: "/a/../../b" gives "/b".
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    if (parts.empty())
        return "/";
    std::string out;
    out.reserve(text.size());
    for (auto part : parts)
        out.append(1, '/').append(part);
    return out;
}

std::string relativePath(const std::string& entry, const std::string& root) {
    std::string entryPath = standardizePath(entry);
    std::string rootPath = standardizePath(root);
    if (entryPath == rootPath)
        return fs::path(entryPath).filename().string();
    // The slash ends the prefix at a whole component, so root "/a/b" does not claim "/a/bc".
    if (rootPath.back() != '/')
        rootPath.push_back('/');
    if (entryPath.size() > rootPath.size() && entryPath.compare(0, rootPath.size(), rootPath) == 0)
        return entryPath.substr(rootPath.size());
    return entryPath;
}

bool pathExists(const std::string& path) {
    struct stat info {};
    const bool exists = statPath(path, info, /*followLinks=*/false);
    PathProbeRecording::note(path, exists);
    return exists;
}

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string joined;
    joined.reserve(folder.size() + 1 + name.size());
    joined.append(folder);
    if (!folder.empty() && folder.back() != '/')
        joined.push_back('/');
    joined.append(name);
    return joined;
}

std::string pathExtension(std::string_view path) {
    // Without a "/", rfind() gives npos, and adding 1 wraps to 0: the whole path is the name.
    const std::string_view name = path.substr(path.rfind('/') + 1);
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return std::string(name.substr(dot + 1));
}

} // namespace lanternmoth
