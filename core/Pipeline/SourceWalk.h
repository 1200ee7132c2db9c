#pragma once
// The one walk rule that the pre-scan count and both walks of a scan share: which entries of a
// project folder are source files, and under which project-relative path.

#include "Config/LanternmothConfig.h"
#include "Config/PathGlobMatcher.h"
#include "Languages/LanguagePlugin.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace lanternmoth {

namespace fs = std::filesystem;

/// One accepted source file.
struct EnumeratedFile {
    /// The location as the enumeration produced it (the root as given, joined with names).
    fs::path url;
    /// Project-relative, "/"-separated, no leading "/".
    std::string relPath;
    /// Lower-case extension: the key its plugin was found under.
    std::string ext;
};

using PluginPtr = std::shared_ptr<const LanguagePlugin>;
using PluginByExt = std::unordered_map<std::string, PluginPtr>;

/// The plugins that take part: all when `enabledLanguages` is absent or empty, otherwise
/// those whose id is listed, in the scanner's order.
std::vector<PluginPtr> activePlugins(const std::vector<PluginPtr>& plugins,
                                     const std::optional<std::vector<std::string>>& enabledLanguages);

/// Extension → plugin; a later plugin wins an extension two of them claim.
PluginByExt makePluginByExt(const std::vector<PluginPtr>& plugins);

/// Walks `root` depth-first, folders before their contents, applying the walk rule:
/// hidden entries are neither returned nor entered, "node_modules" and ".git" are pruned,
/// excluded folders are pruned when their own path matches, symbolic links are never
/// followed into folders, unreadable entries are passed over. Only regular files and links
/// to regular files whose extension a plugin claims are accepted.
///
/// `visit` is called once for every accepted file. `shouldStop` is polled once for every
/// entry before it is looked at; when it answers true the walk ends and returns false.
bool walkSourceFiles(const fs::path& root, const PathGlobMatcher& exclude, const PluginByExt& pluginByExt,
                     const std::function<bool()>& shouldStop, const std::function<void(EnumeratedFile&&)>& visit);

} // namespace lanternmoth
