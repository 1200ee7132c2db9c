#pragma once
// The project model: symbols keyed by id, their source ranges and call references, and the
// import diagnostics of the scan that produced it.

#include "Resolution/ResolutionDiagnostic.h"
#include "Support/JsonElement.h"
#include "Support/JsonFields.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lanternmoth {

enum class SymbolKind { function, method, component, classType };

std::string_view toWord(SymbolKind kind);
/// Exact, case-sensitive: "function", "method", "component", "class".
std::optional<SymbolKind> symbolKindFromWord(std::string_view word);

/// A point in time as seconds since 2001-01-01 00:00:00 UTC.
using ReferenceSeconds = double;
ReferenceSeconds toReferenceSeconds(std::chrono::system_clock::time_point time);
ReferenceSeconds nowReferenceSeconds();

/// 1-based lines; columns count bytes of the UTF-16 form of the line, plus one.
struct TextRange {
    std::int64_t startLine = 1;
    std::int64_t startCol = 1;
    std::int64_t endLine = 1;
    std::int64_t endCol = 1;

    bool operator==(const TextRange&) const = default;
};

struct Symbol {
    /// "file:name:kind" (see makeSymbolId).
    std::string id;
    SymbolKind kind = SymbolKind::function;
    TextRange range;
    /// Ids of the symbols that call this one.
    std::set<std::string> refsIn;
    /// Ids of the symbols this one calls.
    std::set<std::string> refsOut;

    bool operator==(const Symbol&) const = default;
};

using SymbolMap = std::unordered_map<std::string, Symbol>;

struct ProjectIR {
    std::string projectId;
    ReferenceSeconds lastScan = 0;
    SymbolMap symbols;
    std::vector<ResolutionDiagnostic> diagnostics;
};

/// The project-relative file path, the declared name and the kind word, joined by ":".
std::string makeSymbolId(std::string_view fileRelPath, std::string_view name, SymbolKind kind);
/// An id split at every ":", empty parts kept.
std::vector<std::string_view> splitSymbolId(std::string_view id);

Json toJson(const TextRange& range);
Json toJson(const Symbol& symbol);
Json toJson(const ProjectIR& model);

/// Strict decoding of one symbol inside a parsed document (see JsonReading.h); every failure
/// throws DecodeError naming the member.
Symbol symbolFromJson(JsonElement value);
/// Parses and decodes a project-model document, all or nothing; throws DecodeError.
ProjectIR decodeProjectIR(std::string_view bytes);

} // namespace lanternmoth

template <>
struct std::hash<lanternmoth::TextRange> {
    std::size_t operator()(const lanternmoth::TextRange& r) const noexcept;
};
template <>
struct std::hash<lanternmoth::Symbol> {
    std::size_t operator()(const lanternmoth::Symbol& s) const noexcept;
};
