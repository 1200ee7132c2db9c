#pragma once
// Turning recorded call sites into call edges. Resolution is by name alone: without types or
// scopes, a name that stays ambiguous after the rules is left unlinked.

#include "Cache/CachedFileResult.h"
#include "ImpactGraph.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lanternmoth {

/// One symbol that carries a name, with its id's file part.
struct NameCandidate {
    std::string_view id;
    std::string_view file;
};

/// Symbol name → the symbols carrying it, ordered by file so that the rules that want a file
/// exactly find it without scanning. Views point into the keys of the model's symbol map,
/// which must outlive the index and keep its keys.
using SymbolNameIndex = std::unordered_map<std::string_view, std::vector<NameCandidate>>;

SymbolNameIndex symbolNameIndex(const ProjectIR& model);

/// Everything before the last two ":"-separated parts of an id, or nothing with fewer than
/// three parts.
std::optional<std::string_view> symbolFilePath(std::string_view id);

/// The one symbol `calleeName` stands for in a file with these imports, or nothing.
std::optional<std::string_view> resolveCalleeId(std::string_view calleeName, const ImportMap& imports,
                                                std::string_view currentFileRelPath, const SymbolNameIndex& nameIndex);

/// Records the edge both ways; a symbol never gets an edge to itself.
void link(const std::string& callerId, std::string_view calleeId, ProjectIR& model);

/// Links every call site of one file's record into the model.
void linkRecord(const CachedFileResult& record, std::string_view fileRelPath, const SymbolNameIndex& nameIndex,
                ProjectIR& model);

/// Orders diagnostics by importer path, then import path (stable).
void sortDiagnostics(std::vector<ResolutionDiagnostic>& diagnostics);

} // namespace lanternmoth
