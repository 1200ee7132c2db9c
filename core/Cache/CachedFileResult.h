#pragma once
// One cache record per source file: what its plugin found, keyed by the hash of its bytes.

#include "ImpactGraph.h"
#include "Support/SharedText.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace lanternmoth {

struct CachedCallSite {
    /// The id of the symbol that encloses the call, shared by the calls of one caller.
    SharedText callerId;
    /// The called identifier as written.
    std::string calleeName;

    bool operator==(const CachedCallSite&) const = default;
};

/// Local name bound by an import → project-relative path it resolves to.
using ImportMap = std::map<std::string, std::string, std::less<>>;

struct CachedFileResult {
    std::string fileHash;
    std::vector<Symbol> symbols;
    ImportMap imports;
    std::vector<CachedCallSite> calls;
    std::vector<ResolutionDiagnostic> diagnostics;

    bool operator==(const CachedFileResult&) const = default;
};

Json toJson(const CachedCallSite& call);
Json toJson(const CachedFileResult& record);
/// The parts of a record a reader wants. A scan reads each record twice, for its symbols and
/// diagnostics and then for its calls, and decoding the rest each time would only be thrown away.
enum class RecordParts { all, symbolsAndDiagnostics, importsAndCalls };

/// Parses and decodes one record, all or nothing; throws DecodeError. The file hash is always
/// decoded; members outside `parts` are left empty and unchecked.
CachedFileResult decodeCachedFileResult(std::string_view bytes, RecordParts parts = RecordParts::all);

} // namespace lanternmoth

template <>
struct std::hash<lanternmoth::CachedCallSite> {
    std::size_t operator()(const lanternmoth::CachedCallSite& c) const noexcept;
};
