#include "Support/Paths.h"

#include "Support/PathProbeRecording.h"
#include "Support/ReachablePath.h"

#include <system_error>
#include <vector>

namespace lanternmoth {

std::string standardizePath(const fs::path& path) {
    std::string text = path.string();
    if (text.empty() || text.front() != '/') {
        std::error_code ec;
        fs::path cwd = fs::current_path(ec);
        text = (ec ? std::string("/") : cwd.string()) + "/" + text;
    }
    std::vector<std::string_view> parts;
    std::string_view rest(text);
    while (!rest.empty()) {
        std::size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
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

std::string relativePath(const fs::path& entry, const fs::path& root) {
    std::string entryPath = standardizePath(entry);
    std::string rootPath = standardizePath(root);
    if (entryPath == rootPath)
        return fs::path(entryPath).filename().string();
    if (rootPath.back() != '/')
        rootPath.push_back('/');
    if (entryPath.size() > rootPath.size() && entryPath.compare(0, rootPath.size(), rootPath) == 0)
        return entryPath.substr(rootPath.size());
    return entryPath;
}

bool pathExists(const fs::path& path) {
    struct stat info {};
    const bool exists = statPath(path.native(), info, /*followLinks=*/false);
    PathProbeRecording::note(path, exists);
    return exists;
}

std::string pathExtension(const fs::path& path) {
    std::string name = path.filename().string();
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return {};
    return name.substr(dot + 1);
}

} // namespace lanternmoth
