#pragma once
// Lexical path handling shared by the walk, the import resolvers and the cache.

#include <filesystem>
#include <string>
#include <string_view>

namespace lanternmoth {

namespace fs = std::filesystem;

/// Absolute, "." and ".." resolved, repeated "/" collapsed, no trailing "/" (the file-system
/// root stays "/"). Symbolic links are not resolved.
std::string standardizePath(const std::string& path);

/// The project-relative path of `entry` under `root`: the root itself yields its last
/// component, an entry outside the root yields its whole standardized path.
std::string relativePath(const std::string& entry, const std::string& root);

/// True when an entry of any kind is at the path: a folder, or a symbolic link even when it
/// dangles. Errors count as absent. Noted in the thread's PathProbeRecording, if any.
bool pathExists(const std::string& path);

/// `folder` and the relative `name` as `fs::path(folder) / name` joins them, without taking
/// either apart into components: resolving imports builds many paths and keeps few.
std::string joinPath(std::string_view folder, std::string_view name);

/// The extension of the last component: the text after its last "." (empty without one, and
/// for names like ".profile" whose only dot starts them).
std::string pathExtension(std::string_view path);

} // namespace lanternmoth
