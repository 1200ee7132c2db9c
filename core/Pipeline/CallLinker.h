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

/// Call edges gathered over a linking pass and put into the model at once: each edge once,
/// however many calls make it. The views must point into the keys of the model's symbol map
/// (an id is then one address), which must keep them until addTo().
class CallEdges {
public:
    /// A symbol never gets an edge to itself.
    void add(Symbol& caller, std::string_view callerId, std::string_view calleeId);
    void append(CallEdges&& more);
    /// Records every edge both ways and forgets them.
    void addTo(ProjectIR& model);

private:
    struct Edge {
        Symbol* caller;
        std::string_view callerId;
        std::string_view calleeId;
    };
    std::vector<Edge> edges_;
};

/// Gathers the call edges of one file's record; only reads the model, so records may be
/// gathered on several threads at once.
void collectRecordEdges(const CachedFileResult& record, std::string_view fileRelPath, const SymbolNameIndex& nameIndex,
                        ProjectIR& model, CallEdges& edges);

/// Links every call site of one file's record into the model.
void linkRecord(const CachedFileResult& record, std::string_view fileRelPath, const SymbolNameIndex& nameIndex,
                ProjectIR& model);

/// Orders diagnostics by importer path, then import path (stable).
void sortDiagnostics(std::vector<ResolutionDiagnostic>& diagnostics);

} // namespace lanternmoth
