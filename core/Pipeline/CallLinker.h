#pragma once
// Turning recorded call sites into call edges. Resolution is by name alone: without types or
// scopes, a name that stays ambiguous after the rules is left unlinked.

#include "Cache/CachedFileResult.h"
#include "ImpactGraph.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lanternmoth {

/// One symbol that carries a name, with its id's file part and its entry in the model.
struct NameCandidate {
    std::string_view id;
    std::string_view file;
    Symbol* symbol = nullptr;
};

/// A model symbol as the name index takes it, with its name hashed once.
struct NamedSymbol {
    std::string_view name;
    std::size_t nameHash = 0;
    NameCandidate candidate;
};

/// The index entry of the model symbol stored under `id`; nothing when the id has fewer than
/// three parts. The views point into `id`.
std::optional<NamedSymbol> namedSymbol(std::string_view id, Symbol& symbol);

/// Runs task(0) to task(count - 1), at once where it can, and returns when all are done.
using ParallelRun = std::function<void(std::size_t count, const std::function<void(std::size_t)>& task)>;

/// Symbol name → the symbols carrying it, ordered by file so that the rules that want a file
/// exactly find it without scanning. Views point into the keys of the model's symbol map,
/// which must outlive the index and keep its keys and entries.
class SymbolNameIndex {
public:
    explicit SymbolNameIndex(ProjectIR& model);
    /// From the entries of the model's symbols, each once, in any order.
    explicit SymbolNameIndex(std::vector<NamedSymbol> symbols);
    /// The same, split by name into `parts` built by `run` at once.
    SymbolNameIndex(const std::vector<NamedSymbol>& symbols, std::size_t parts, const ParallelRun& run);

    /// The symbols named `name`; empty when there are none.
    std::span<const NameCandidate> find(std::string_view name) const;
    /// The number of distinct names.
    std::size_t size() const;

private:
    struct HashedName {
        std::string_view name;
        std::size_t hash;
        bool operator==(const HashedName& other) const { return hash == other.hash && name == other.name; }
    };
    struct StoredHash {
        std::size_t operator()(const HashedName& name) const { return name.hash; }
    };
    /// The names whose hash falls to it.
    struct Part {
        /// Every candidate once, those of one name side by side.
        std::vector<NameCandidate> candidates;
        /// Name → where its candidates start in `candidates` and how many there are.
        std::unordered_map<HashedName, std::pair<std::uint32_t, std::uint32_t>, StoredHash> runs;

        void build(const std::vector<NamedSymbol>& symbols, std::size_t index, std::size_t parts);
    };

    std::vector<Part> parts_;
};

/// Everything before the last two ":"-separated parts of an id, or nothing with fewer than
/// three parts.
std::optional<std::string_view> symbolFilePath(std::string_view id);

/// The one symbol `calleeName` stands for in a file with these imports, or nothing.
const NameCandidate* resolveCalleeId(std::string_view calleeName, const ImportMap& imports,
                                     std::string_view currentFileRelPath, const SymbolNameIndex& nameIndex);

/// Call edges gathered for one file or more and put into the model together. The views and
/// symbols must be those of the model's entries, which must stay until the edges are added.
class CallEdges {
public:
    /// A symbol never gets an edge to itself.
    void add(Symbol& caller, std::string_view callerId, const NameCandidate& callee);
    /// Drops repeated edges.
    void dropRepeats();
    void append(CallEdges&& more);
    /// Records every edge both ways and forgets them.
    void addTo();
    /// Records every edge in its caller's `refsOut` only; the callees' sets are left alone, so
    /// that addCallers() may run at the same time on other threads.
    void addCallees() const;
    /// Records in its callee's `refsIn` only every edge whose callee falls to `lane` of `lanes`
    /// (all of them with one lane): each callee falls to one, so the lanes may run at once.
    void addCallers(std::size_t lane, std::size_t lanes) const;

private:
    struct Edge {
        Symbol* caller;
        std::string_view callerId;
        Symbol* callee;
        std::string_view calleeId;
    };
    std::vector<Edge> edges_;
};

/// Gathers the call edges of one file's record, each once; only reads the model, so records
/// may be gathered on several threads at once.
void collectRecordEdges(const CachedFileResult& record, std::string_view fileRelPath, const SymbolNameIndex& nameIndex,
                        ProjectIR& model, CallEdges& edges);

/// Links every call site of one file's record into the model.
void linkRecord(const CachedFileResult& record, std::string_view fileRelPath, const SymbolNameIndex& nameIndex,
                ProjectIR& model);

/// Orders diagnostics by importer path, then import path (stable).
void sortDiagnostics(std::vector<ResolutionDiagnostic>& diagnostics);

} // namespace lanternmoth
