/*
 * Turns the call sites of a file's record into caller and callee references between model symbols.
 * Symbol ids are cut into file and name, and the entries are grouped by name into parts chosen by
 * hash. A call's name is looked up there, and imports and then the calling file narrow its
 * candidates down to one or none. The pairs found gather as edges and touch the symbols in a
 * separate last step, so gathering can read the model while nothing changes it.
 */
#include "Pipeline/CallLinker.h"

#include <algorithm>

namespace lanternmoth {

namespace {

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

/// The candidate whose file is exactly `file`, if exactly one is.
const NameCandidate* onlyOneIn(std::span<const NameCandidate> candidates, std::string_view file) {
    // The binary search relies on the order by file that Part::build() leaves within a name. The
    // probe sets the file alone, as the comparison reads nothing else.
    auto [first, last] =
        std::equal_range(candidates.begin(), candidates.end(), NameCandidate{{}, file},
                         [](const NameCandidate& a, const NameCandidate& b) { return a.file < b.file; });
    // Two symbols of one name in the same file give a range of 2, which counts as ambiguous.
    if (last - first != 1)
        return nullptr;
    return &*first;
}

/// The single candidate that `keep` accepts, if exactly one does.
template <typename Predicate>
const NameCandidate* onlyOne(std::span<const NameCandidate> candidates, Predicate keep) {
    const NameCandidate* found = nullptr;
    for (const NameCandidate& candidate : candidates) {
        if (!keep(candidate.file))
            continue;
        if (found)
            return nullptr;
        found = &candidate;
    }
    return found;
}

} // namespace

// Searching from the right keeps colons inside the path: "src/a.ts:load:12" has its last two at 13
// and 8 and gives "src/a.ts". A last colon at 0 is turned away first, since `last - 1` would wrap
// round.
std::optional<std::string_view> symbolFilePath(std::string_view id) {
    std::size_t last = id.rfind(':');
    if (last == std::string_view::npos || last == 0)
        return std::nullopt;
    std::size_t before = id.rfind(':', last - 1);
    if (before == std::string_view::npos)
        return std::nullopt;
    return id.substr(0, before);
}

std::optional<NamedSymbol> namedSymbol(std::string_view id, Symbol& symbol) {
    auto file = symbolFilePath(id);
    if (!file)
        return std::nullopt;
    // For "src/a.ts:load:12" the name starts at 9 and runs to the colon at 13, giving "load".
    std::size_t nameStart = file->size() + 1;
    std::string_view name = id.substr(nameStart, id.rfind(':') - nameStart);
    return NamedSymbol{name, std::hash<std::string_view>{}(name), {id, *file, &symbol}};
}

namespace {

std::vector<NamedSymbol> namedSymbols(ProjectIR& model) {
    std::vector<NamedSymbol> named;
    named.reserve(model.symbols.size());
    for (auto& [id, symbol] : model.symbols)
        if (auto entry = namedSymbol(id, symbol))
            named.push_back(*entry);
    return named;
}

} // namespace

SymbolNameIndex::SymbolNameIndex(ProjectIR& model) : SymbolNameIndex(namedSymbols(model)) {}

SymbolNameIndex::SymbolNameIndex(std::vector<NamedSymbol> symbols)
    : SymbolNameIndex(symbols, 1, [](std::size_t, const std::function<void(std::size_t)>& task) { task(0); }) {}

SymbolNameIndex::SymbolNameIndex(const std::vector<NamedSymbol>& symbols, std::size_t parts, const ParallelRun& run)
    : parts_(std::max<std::size_t>(parts, 1)) {
    // Each part goes through the whole list and keeps its own names, so the tasks write to
    // separate parts and need no lock. `parts_` has its full size before they start.
    run(parts_.size(), [&](std::size_t index) { parts_[index].build(symbols, index, parts_.size()); });
}

void SymbolNameIndex::Part::build(const std::vector<NamedSymbol>& symbols, std::size_t index, std::size_t parts) {
    auto mine = [&](const NamedSymbol& symbol) { return symbol.nameHash % parts == index; };
    // Count each name's symbols, then put every candidate straight into its name's run: one
    // table entry per name and no list of its own.
    runs.reserve(symbols.size() / parts);
    std::uint32_t count = 0;
    for (const NamedSymbol& symbol : symbols)
        if (mine(symbol)) {
            ++runs[{symbol.name, symbol.nameHash}].second;
            ++count;
        }
    // Turns the counts into starts: runs of 2, 1 and 3 start at 0, 2 and 3. The count goes back to
    // zero to serve as the fill position below, and ends at its old value.
    std::uint32_t start = 0;
    for (auto& [name, run] : runs) {
        run.first = start;
        start += run.second;
        run.second = 0;
    }
    candidates.resize(count);
    for (const NamedSymbol& symbol : symbols)
        if (mine(symbol)) {
            auto& run = runs.find({symbol.name, symbol.nameHash})->second;
            candidates[run.first + run.second++] = symbol.candidate;
        }
    // Candidates of the same file may end up in any order; that never decides a result, because
    // the rules treat such a tie as ambiguous.
    for (const auto& [name, run] : runs)
        if (run.second > 1)
            std::sort(candidates.begin() + run.first, candidates.begin() + run.first + run.second,
                      [](const NameCandidate& a, const NameCandidate& b) { return a.file < b.file; });
}

std::span<const NameCandidate> SymbolNameIndex::find(std::string_view name) const {
    const std::size_t hash = std::hash<std::string_view>{}(name);
    // The same hash and modulus as in Part::build(), so a name missing from this part is in no
    // other.
    const Part& part = parts_[hash % parts_.size()];
    auto run = part.runs.find({name, hash});
    if (run == part.runs.end())
        return {};
    return std::span(part.candidates).subspan(run->second.first, run->second.second);
}

std::size_t SymbolNameIndex::size() const {
    std::size_t names = 0;
    for (const Part& part : parts_)
        names += part.runs.size();
    return names;
}

const NameCandidate* resolveCalleeId(std::string_view calleeName, const ImportMap& imports,
                                     std::string_view currentFileRelPath, const SymbolNameIndex& nameIndex) {
    const std::span<const NameCandidate> candidates = nameIndex.find(calleeName);
    if (candidates.empty())
        return nullptr;
    // A name carried by one symbol is taken at once, wherever it lies and whatever the imports
    // say.
    if (candidates.size() == 1)
        return &candidates.front();

    if (auto imported = imports.find(calleeName); imported != imports.end()) {
        const std::string& p = imported->second;
        if (auto found = onlyOneIn(candidates, p))
            return found;
        // With the import path "lib/util", "src/lib/util.ts" fits through "lib/util.ts" while
        // "src/b.ts" does not. If two candidates fit, the import settles nothing and the calling
        // file decides.
        const std::string suffixes[] = {p, p + ".ts", p + ".tsx", p + "/index.ts", p + "/index.tsx"};
        auto bySuffix = onlyOne(candidates, [&](std::string_view file) {
            return std::any_of(std::begin(suffixes), std::end(suffixes),
                               [&](const std::string& suffix) { return endsWith(file, suffix); });
        });
        if (bySuffix)
            return bySuffix;
    }
    return onlyOneIn(candidates, currentFileRelPath);
}

void CallEdges::add(Symbol& caller, std::string_view callerId, const NameCandidate& callee) {
    if (callee.id == callerId)
        return;
    edges_.push_back({&caller, callerId, callee.symbol, callee.id});
}

void CallEdges::dropRepeats() {
    // One symbol has one address, so the pointers stand in for the ids. The order itself means
    // nothing; it brings repeats together for std::unique.
    auto key = [](const Edge& e) { return std::pair(e.caller, e.callee); };
    std::sort(edges_.begin(), edges_.end(), [&](const Edge& a, const Edge& b) { return key(a) < key(b); });
    edges_.erase(
        std::unique(edges_.begin(), edges_.end(), [&](const Edge& a, const Edge& b) { return key(a) == key(b); }),
        edges_.end());
}

void CallEdges::append(CallEdges&& more) {
    if (edges_.empty())
        edges_ = std::move(more.edges_);
    else
        edges_.insert(edges_.end(), more.edges_.begin(), more.edges_.end());
    more.edges_.clear();
}

void CallEdges::addTo() {
    addCallees();
    addCallers(0, 1);
    edges_.clear();
}

// Two sets of edges that share a caller must not run this at once, as both would insert into the
// same `refsOut`.
void CallEdges::addCallees() const {
    for (const Edge& edge : edges_)
        edge.caller->refsOut.emplace(edge.calleeId);
}

void CallEdges::addCallers(std::size_t lane, std::size_t lanes) const {
    for (const Edge& edge : edges_) {
        // Symbols lie some multiple of the allocator's alignment apart; the multiplication
        // spreads them over the lanes evenly.
        const std::uint64_t spread = reinterpret_cast<std::uintptr_t>(edge.callee) * 0x9E3779B97F4A7C15ull;
        // A multiple of 16 stays one after the multiplication, so taking the low bits for 8 lanes
        // would put every such symbol in lane 0. The shift picks the mixed upper bits instead.
        // `lanes` must not be zero.
        if ((spread >> 32) % lanes == lane)
            edge.callee->refsIn.emplace(edge.callerId);
    }
}

void collectRecordEdges(const CachedFileResult& record, std::string_view fileRelPath, const SymbolNameIndex& nameIndex,
                        ProjectIR& model, CallEdges& edges) {
    // Gathered apart from `edges`, so that dropping repeats sorts this record's edges and not
    // everything gathered before.
    CallEdges found;
    // The calls of one caller share its id and mostly come one after another, so the caller is
    // looked up once per run of them.
    const std::string* lastCallerId = nullptr;
    auto caller = model.symbols.end();
    for (const CachedCallSite& call : record.calls) {
        // Compares addresses, not text: an equal id held in another string merely costs one more
        // lookup.
        if (&call.callerId.str() != lastCallerId) {
            lastCallerId = &call.callerId.str();
            caller = model.symbols.find(*lastCallerId);
        }
        if (caller == model.symbols.end())
            continue;
        // Viewed in the model's key rather than in the record, so the edge does not depend on the
        // record staying alive.
        const std::string_view callerId = caller->first;
        std::string_view currentFile = symbolFilePath(callerId).value_or(fileRelPath);
        if (const NameCandidate* callee = resolveCalleeId(call.calleeName, record.imports, currentFile, nameIndex))
            found.add(caller->second, callerId, *callee);
    }
    found.dropRepeats();
    edges.append(std::move(found));
}

// Unlike collectRecordEdges() this changes the model, so two calls on one model must not overlap.
void linkRecord(const CachedFileResult& record, std::string_view fileRelPath, const SymbolNameIndex& nameIndex,
                ProjectIR& model) {
    CallEdges edges;
    collectRecordEdges(record, fileRelPath, nameIndex, model, edges);
    edges.addTo();
}

void sortDiagnostics(std::vector<ResolutionDiagnostic>& diagnostics) {
    std::stable_sort(diagnostics.begin(), diagnostics.end(), [](const auto& a, const auto& b) {
        if (a.importerPath != b.importerPath)
            return a.importerPath < b.importerPath;
        return a.importPath < b.importPath;
    });
}

} // namespace lanternmoth
