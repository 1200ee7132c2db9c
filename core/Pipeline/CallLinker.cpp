#include "Pipeline/CallLinker.h"

#include <algorithm>

namespace lanternmoth {

namespace {

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

/// The candidate whose file is exactly `file`, if exactly one is.
std::optional<std::string_view> onlyOneIn(const std::vector<NameCandidate>& candidates, std::string_view file) {
    auto [first, last] = std::equal_range(candidates.begin(), candidates.end(), NameCandidate{{}, file},
                                          [](const NameCandidate& a, const NameCandidate& b) { return a.file < b.file; });
    if (last - first != 1) return std::nullopt;
    return first->id;
}

/// The single candidate that `keep` accepts, if exactly one does.
template <typename Predicate>
std::optional<std::string_view> onlyOne(const std::vector<NameCandidate>& candidates, Predicate keep) {
    std::optional<std::string_view> found;
    for (const NameCandidate& candidate : candidates) {
        if (!keep(candidate.file)) continue;
        if (found) return std::nullopt;
        found = candidate.id;
    }
    return found;
}

} // namespace

std::optional<std::string_view> symbolFilePath(std::string_view id) {
    std::size_t last = id.rfind(':');
    if (last == std::string_view::npos || last == 0) return std::nullopt;
    std::size_t before = id.rfind(':', last - 1);
    if (before == std::string_view::npos) return std::nullopt;
    return id.substr(0, before);
}

SymbolNameIndex symbolNameIndex(const ProjectIR& model) {
    SymbolNameIndex index;
    for (const auto& [id, symbol] : model.symbols) {
        std::string_view view = id;
        if (auto file = symbolFilePath(view)) {
            std::size_t nameStart = file->size() + 1;
            std::string_view name = view.substr(nameStart, view.rfind(':') - nameStart);
            index[name].push_back({view, *file});
        }
    }
    for (auto& [name, candidates] : index)
        std::sort(candidates.begin(), candidates.end(),
                  [](const NameCandidate& a, const NameCandidate& b) { return a.file < b.file; });
    return index;
}

std::optional<std::string_view> resolveCalleeId(std::string_view calleeName, const ImportMap& imports,
                                                std::string_view currentFileRelPath, const SymbolNameIndex& nameIndex) {
    auto entry = nameIndex.find(calleeName);
    if (entry == nameIndex.end() || entry->second.empty()) return std::nullopt;
    const auto& candidates = entry->second;
    if (candidates.size() == 1) return candidates.front().id;

    if (auto imported = imports.find(calleeName); imported != imports.end()) {
        const std::string& p = imported->second;
        if (auto id = onlyOneIn(candidates, p)) return id;
        const std::string suffixes[] = {p, p + ".ts", p + ".tsx", p + "/index.ts", p + "/index.tsx"};
        auto bySuffix = onlyOne(candidates, [&](std::string_view file) {
            return std::any_of(std::begin(suffixes), std::end(suffixes),
                               [&](const std::string& suffix) { return endsWith(file, suffix); });
        });
        if (bySuffix) return bySuffix;
    }
    return onlyOneIn(candidates, currentFileRelPath);
}

void CallEdges::add(Symbol& caller, std::string_view callerId, std::string_view calleeId) {
    if (calleeId == callerId) return;
    edges_.push_back({&caller, callerId, calleeId});
}

void CallEdges::append(CallEdges&& more) {
    if (edges_.empty()) edges_ = std::move(more.edges_);
    else edges_.insert(edges_.end(), more.edges_.begin(), more.edges_.end());
    more.edges_.clear();
}

void CallEdges::addTo(ProjectIR& model) {
    // The views point into the model's keys, so an id is one address: edges sort and repeat by
    // address, and each is put into the sets once.
    auto byCaller = [](const Edge& a, const Edge& b) {
        return a.caller != b.caller ? a.caller < b.caller : a.calleeId.data() < b.calleeId.data();
    };
    std::sort(edges_.begin(), edges_.end(), byCaller);
    edges_.erase(std::unique(edges_.begin(), edges_.end(),
                             [](const Edge& a, const Edge& b) {
                                 return a.caller == b.caller && a.calleeId.data() == b.calleeId.data();
                             }),
                 edges_.end());
    for (const Edge& edge : edges_) edge.caller->refsOut.emplace(edge.calleeId);

    // By callee, so that each callee's symbol is looked up once.
    std::sort(edges_.begin(), edges_.end(),
              [](const Edge& a, const Edge& b) { return a.calleeId.data() < b.calleeId.data(); });
    Symbol* callee = nullptr;
    for (std::size_t i = 0; i < edges_.size(); ++i) {
        if (i == 0 || edges_[i].calleeId.data() != edges_[i - 1].calleeId.data()) {
            auto target = model.symbols.find(std::string(edges_[i].calleeId));
            callee = target == model.symbols.end() ? nullptr : &target->second;
        }
        if (callee) callee->refsIn.emplace(edges_[i].callerId);
    }
    edges_.clear();
}

void collectRecordEdges(const CachedFileResult& record, std::string_view fileRelPath, const SymbolNameIndex& nameIndex,
                        ProjectIR& model, CallEdges& edges) {
    for (const CachedCallSite& call : record.calls) {
        auto caller = model.symbols.find(call.callerId);
        if (caller == model.symbols.end()) continue;
        const std::string_view callerId = caller->first;
        std::string_view currentFile = symbolFilePath(callerId).value_or(fileRelPath);
        if (auto callee = resolveCalleeId(call.calleeName, record.imports, currentFile, nameIndex))
            edges.add(caller->second, callerId, *callee);
    }
}

void linkRecord(const CachedFileResult& record, std::string_view fileRelPath, const SymbolNameIndex& nameIndex,
                ProjectIR& model) {
    CallEdges edges;
    collectRecordEdges(record, fileRelPath, nameIndex, model, edges);
    edges.addTo(model);
}

void sortDiagnostics(std::vector<ResolutionDiagnostic>& diagnostics) {
    std::stable_sort(diagnostics.begin(), diagnostics.end(), [](const auto& a, const auto& b) {
        if (a.importerPath != b.importerPath) return a.importerPath < b.importerPath;
        return a.importPath < b.importPath;
    });
}

} // namespace lanternmoth
