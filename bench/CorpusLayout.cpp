/*
 * Maps a file's index to its names and paths by plain arithmetic, and picks import targets by
 * random draws below that index. Python and TypeScript files are numbered separately, each from 0;
 * dividing by the files per folder gives the folder's number, and the remainder gives the file's
 * number inside it. The picks advance the generator passed in, so repeatable output needs the same
 * calls in the same order.
 */
#include "CorpusLayout.h"

#include <cstdio>
#include <functional>

namespace lanternmoth::bench {

namespace {

/// Draws from [first, first + count) until `accept` takes a value. Bounded, so a range with
/// no acceptable file gives nothing instead of spinning; where any is acceptable, at least
/// half are, so the bound almost never cuts an import.
std::optional<std::int64_t> draw(std::int64_t first, std::int64_t count, SplitMix64& random,
                                 const std::function<bool(std::int64_t)>& accept) {
    // The first file of a project or folder has nothing before it and returns here without using
    // up a random number.
    if (count <= 0) return std::nullopt;
    // Where half the range is acceptable, 32 misses in a row happen about once in four billion.
    // Python module 1 has only the package's init file before it, so all its draws fail and it
    // gets nothing.
    for (int attempt = 0; attempt < 32; ++attempt) {
        std::int64_t candidate = first + random.below(count);
        if (accept(candidate)) return candidate;
    }
    return std::nullopt;
}

// The format must hold exactly one conversion for a long long. Its width is a minimum: "%04lld"
// turns 7 into "0007" and leaves 12345 whole.
std::string numbered(const char* format, std::int64_t number) {
    char text[32];
    std::snprintf(text, sizeof text, format, static_cast<long long>(number));
    return text;
}

std::int64_t folderStart(std::int64_t index) { return index - index % kFilesPerFolder; }

} // namespace

// Seven files split into 4 Python and 3 TypeScript.
CorpusLayout::CorpusLayout(std::int64_t files) : pythonFiles_((files + 1) / 2), typeScriptFiles_(files / 2) {}

std::string CorpusLayout::packageName(std::int64_t python) { return numbered("pkg_%04lld", python / kFilesPerFolder); }

std::string CorpusLayout::moduleLeaf(std::int64_t python) { return numbered("mod_%02lld", python % kFilesPerFolder); }

// Meant for modules only: index 50 would give "pkg_0001.mod_00", while the file there is
// "__init__.py".
std::string CorpusLayout::moduleName(std::int64_t python) { return packageName(python) + "." + moduleLeaf(python); }

// Index 53 gives "pkg_0001/mod_03.py", and index 50 gives "pkg_0001/__init__.py".
std::string CorpusLayout::pythonRelPath(std::int64_t python) {
    return packageName(python) + "/" + (isPackageInit(python) ? std::string("__init__") : moduleLeaf(python)) + ".py";
}

std::string CorpusLayout::featureName(std::int64_t typeScript) {
    return numbered("feature_%04lld", typeScript / kFilesPerFolder);
}

// Views and parts share one numbering, so a folder runs part_03, view_04, part_05.
std::string CorpusLayout::typeScriptLeaf(std::int64_t typeScript) {
    return numbered(isView(typeScript) ? "view_%02lld" : "part_%02lld", typeScript % kFilesPerFolder);
}

std::string CorpusLayout::typeScriptRelPath(std::int64_t typeScript) {
    const char* extension = isView(typeScript) ? ".tsx" : ".ts";
    return "web/src/" + featureName(typeScript) + "/" + typeScriptLeaf(typeScript) + extension;
}

std::optional<std::int64_t> CorpusLayout::earlierPythonModule(std::int64_t python, SplitMix64& random) {
    return draw(0, python, random, [](std::int64_t c) { return !isPackageInit(c); });
}

std::optional<std::int64_t> CorpusLayout::earlierSiblingPythonModule(std::int64_t python, SplitMix64& random) {
    // For index 53 the range is 50 to 52, and refusing the init file at 50 leaves 51 and 52.
    const std::int64_t first = folderStart(python);
    return draw(first, python - first, random, [](std::int64_t c) { return !isPackageInit(c); });
}

std::optional<std::int64_t> CorpusLayout::earlierTypeScriptModule(std::int64_t typeScript, SplitMix64& random) {
    return draw(0, typeScript, random, [](std::int64_t c) { return !isView(c); });
}

std::optional<std::int64_t> CorpusLayout::earlierSiblingTypeScriptModule(std::int64_t typeScript,
                                                                         SplitMix64& random) {
    const std::int64_t first = folderStart(typeScript);
    return draw(first, typeScript - first, random, [](std::int64_t c) { return !isView(c); });
}

SplitMix64 CorpusLayout::randomFor(std::int64_t index, bool python) {
    constexpr std::uint64_t kSeed = 0x6c616e7465726e00ULL;
    // Doubling the index leaves the lowest bit for the language: Python file 3 gives 7 and
    // TypeScript file 3 gives 6, so no two files start from the same seed.
    return SplitMix64(kSeed ^ (static_cast<std::uint64_t>(index) * 2 + (python ? 1 : 0)));
}

} // namespace lanternmoth::bench
