/*
 * Walks a project tree with an explicit stack of folder levels and hands accepted source files to
 * a callback. A folder's entries are read in full and its handle closed before the walk goes on.
 * Entries then pass the name and exclusion tests; subfolders become new levels, while files must
 * have an extension found in the plugin table. Lookups use the lower-cased extension without its
 * dot, so a plugin that lists "TS" or ".ts" would never match.
 */
#include "Pipeline/SourceWalk.h"

#include "Support/Paths.h"
#include "Support/ReachablePath.h"

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lanternmoth {

namespace {

enum class EntryType { directory, regular, symlink, other, unknown };

struct FolderEntry {
    std::string name;
    EntryType type;
};

EntryType typeFromDirent(unsigned char type) {
    switch (type) {
    case DT_DIR: return EntryType::directory;
    case DT_REG: return EntryType::regular;
    case DT_LNK: return EntryType::symlink;
    // Some file systems leave the type out of directory entries; the walk then asks lstat for it.
    case DT_UNKNOWN: return EntryType::unknown;
    default: return EntryType::other;
    }
}

EntryType typeFromLstat(const std::string& path) {
    struct stat info {};
    // An entry that vanished or can't be examined becomes `other`, which the walk neither enters
    // nor reports.
    if (!statPath(path, info, /*followLinks=*/false))
        return EntryType::other;
    if (S_ISDIR(info.st_mode))
        return EntryType::directory;
    if (S_ISREG(info.st_mode))
        return EntryType::regular;
    if (S_ISLNK(info.st_mode))
        return EntryType::symlink;
    return EntryType::other;
}

bool linksToRegularFile(const std::string& path) {
    struct stat info {};
    // The link's target is examined here, so a dangling link or one to a folder gives false.
    return statPath(path, info, /*followLinks=*/true) && S_ISREG(info.st_mode);
}

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

/// The visible entries of one folder, read at once so that only one folder is open at a time
/// however deep the tree goes. An unreadable folder has no entries.
std::vector<FolderEntry> readFolder(const std::string& path) {
    std::vector<FolderEntry> entries;
    const int fd = openPath(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return entries;
    std::unique_ptr<DIR, DirCloser> dir(fdopendir(fd));
    // On success the stream owns the descriptor and closes it; on failure the descriptor is still
    // ours to close.
    if (!dir) {
        close(fd);
        return entries;
    }
    while (dirent* entry = readdir(dir.get())) {
        // Hidden entries (".", ".." included) are never returned and never entered.
        if (entry->d_name[0] == '.')
            continue;
        entries.push_back({entry->d_name, typeFromDirent(entry->d_type)});
    }
    return entries;
}

std::string lowerExtension(const std::string& name) {
    std::size_t dot = name.rfind('.');
    // No extension for "Makefile" or ".env"; "a.test.TS" gives "ts", and a trailing dot gives an
    // empty text, which the walk rejects too.
    if (dot == std::string::npos || dot == 0)
        return {};
    std::string ext = name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

/// One folder being walked: its path as given, its project-relative path and the entries
/// still to visit, in the order the file system gave them.
struct Level {
    std::string path;
    std::string relPath;
    std::vector<FolderEntry> entries;
    std::size_t next = 0;
};

} // namespace

std::vector<PluginPtr> activePlugins(const std::vector<PluginPtr>& plugins,
                                     const std::optional<std::vector<std::string>>& enabledLanguages) {
    // An empty list means no restriction, not that every plugin is off.
    if (!enabledLanguages || enabledLanguages->empty())
        return plugins;
    std::vector<PluginPtr> active;
    for (const auto& plugin : plugins) {
        if (std::find(enabledLanguages->begin(), enabledLanguages->end(), plugin->id()) != enabledLanguages->end())
            active.push_back(plugin);
    }
    return active;
}

PluginByExt makePluginByExt(const std::vector<PluginPtr>& plugins) {
    PluginByExt table;
    for (const auto& plugin : plugins)
        for (const auto& ext : plugin->fileExtensions())
            table[ext] = plugin;
    return table;
}

bool walkSourceFiles(const fs::path& root, const PathGlobMatcher& exclude, const PluginByExt& pluginByExt,
                     const std::function<bool()>& shouldStop, const std::function<void(EnumeratedFile&&)>& visit) {
    std::string rootPath = root.string();
    std::vector<Level> stack;
    stack.push_back({rootPath, "", readFolder(rootPath)});
    while (!stack.empty()) {
        // This reference is valid only until the stack is pushed to or popped.
        Level& level = stack.back();
        if (level.next == level.entries.size()) {
            stack.pop_back();
            continue;
        }
        // The index moves on before the entry is handled, so after a subfolder is finished its
        // parent resumes at the next sibling.
        FolderEntry entry = std::move(level.entries[level.next++]);
        if (shouldStop && shouldStop())
            return false;

        std::string path = joinPath(level.path, entry.name);
        // The root's relative path is empty, so its entries get "a.ts" and not "/a.ts"; deeper
        // ones get "src/a.ts".
        std::string relPath = level.relPath.empty() ? entry.name : level.relPath + "/" + entry.name;
        if (entry.type == EntryType::unknown)
            entry.type = typeFromLstat(path);

        if (entry.name == "node_modules" || entry.name == ".git")
            continue;
        if (exclude.matches(relPath))
            continue; // an excluded folder is pruned with its contents

        if (entry.type == EntryType::directory) {
            // Entered after its own test; a folder is never a source file, whatever its name.
            std::vector<FolderEntry> children = readFolder(path);
            // The children were read in a statement of their own because `path` is moved from
            // here. The push may reallocate the stack and leave `level` dangling, so the loop
            // starts over at once.
            stack.push_back({std::move(path), std::move(relPath), std::move(children)});
            continue;
        }
        // Tested before the file type, so that a link is followed with a stat only when a plugin
        // claims its extension.
        std::string ext = lowerExtension(entry.name);
        if (ext.empty() || !pluginByExt.contains(ext))
            continue;
        bool sourceFile =
            entry.type == EntryType::regular || (entry.type == EntryType::symlink && linksToRegularFile(path));
        if (!sourceFile)
            continue;
        visit(EnumeratedFile{fs::path(std::move(path)), std::move(relPath), std::move(ext)});
    }
    return true;
}

} // namespace lanternmoth
