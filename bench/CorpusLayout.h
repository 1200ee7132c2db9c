#pragma once
// Where each file of a synthetic project lives, and which files import which. Everything is a
// function of the file count and the file's index, so any file can be written on its own and
// an importer knows what its target declares without reading it.

#include "SplitMix64.h"

#include <cstdint>
#include <optional>
#include <string>

namespace lanternmoth::bench {

/// Files per Python package and per TypeScript folder.
inline constexpr std::int64_t kFilesPerFolder = 50;

class CorpusLayout {
public:
    /// Python gets the odd file when `files` is odd.
    explicit CorpusLayout(std::int64_t files);

    std::int64_t pythonFiles() const { return pythonFiles_; }
    std::int64_t typeScriptFiles() const { return typeScriptFiles_; }

    /// The first file of every package is its "__init__.py"; the others are modules.
    static bool isPackageInit(std::int64_t python) { return python % kFilesPerFolder == 0; }
    /// Every fifth TypeScript file is a .tsx view, the others plain .ts modules.
    static bool isView(std::int64_t typeScript) { return typeScript % 5 == 4; }

    static std::string packageName(std::int64_t python);
    /// "mod_07": the module within its package, as a relative import names it.
    static std::string moduleLeaf(std::int64_t python);
    /// "pkg_0003.mod_07": the dotted module an absolute import names.
    static std::string moduleName(std::int64_t python);
    static std::string pythonRelPath(std::int64_t python);
    /// "feature_0002": the folder's name under "web/src".
    static std::string featureName(std::int64_t typeScript);
    /// "part_07" or "view_04": the file's name without its extension, as an import names it.
    static std::string typeScriptLeaf(std::int64_t typeScript);
    static std::string typeScriptRelPath(std::int64_t typeScript);

    // Imports only ever point to files with a lower index, so that the imports, the class
    // hierarchy and the calls form no cycle, as in a project that runs.

    /// An earlier Python module anywhere in the project; nothing when there is none.
    static std::optional<std::int64_t> earlierPythonModule(std::int64_t python, SplitMix64& random);
    /// An earlier Python module of the same package.
    static std::optional<std::int64_t> earlierSiblingPythonModule(std::int64_t python, SplitMix64& random);
    /// An earlier plain .ts module anywhere in the project.
    static std::optional<std::int64_t> earlierTypeScriptModule(std::int64_t typeScript, SplitMix64& random);
    /// An earlier plain .ts module of the same folder.
    static std::optional<std::int64_t> earlierSiblingTypeScriptModule(std::int64_t typeScript, SplitMix64& random);

    /// The generator's seed for one file: fixed, so every run writes the same bytes.
    static SplitMix64 randomFor(std::int64_t index, bool python);

private:
    std::int64_t pythonFiles_;
    std::int64_t typeScriptFiles_;
};

} // namespace lanternmoth::bench
