#pragma once
// `lanternmoth-bench gen --shape`: one source file of a shape that strains the parser or the
// query cursor (very deep or very wide trees), as minified bundles and generated tables have.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace lanternmoth::bench {

/// The shape names gen accepts.
const std::vector<std::string>& shapeNames();

/// Writes the one file of `shape` with `count` repetitions into `folder` (created if missing)
/// and returns its path. Throws std::runtime_error for an unknown shape, for a folder that
/// already holds entries, and when the file cannot be written.
std::filesystem::path generateShape(const std::filesystem::path& folder, const std::string& shape, std::int64_t count);

} // namespace lanternmoth::bench
