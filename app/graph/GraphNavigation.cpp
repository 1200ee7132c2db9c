/*
 * Picks the next level, index or symbol id from the values passed in, and keeps no state between
 * calls. The caller and callee lookups take the same path: find the symbol, then take the smallest
 * id of its incoming or outgoing references. When there is nothing to pick, the result is an empty
 * optional or vector.
 */
#include "graph/GraphNavigation.h"

#include <algorithm>

namespace lanternmoth {
namespace {

std::optional<std::string> smallest(const std::set<std::string>& ids) {
    // A std::set is sorted, so its first element is the smallest id.
    return ids.empty() ? std::nullopt : std::optional(*ids.begin());
}

// The pointer refers into the model's map and is good only while that entry exists.
const Symbol* findSymbol(const ProjectIR& model, const std::string& id) {
    const auto it = model.symbols.find(id);
    return it == model.symbols.end() ? nullptr : &it->second;
}

} // namespace

std::int64_t nextBlastRadiusLevel(std::int64_t current, std::int64_t maxDepth) {
    // A maximum depth of 0 still gives the limit 1, and 5 gives 3. With a depth of 2, the level
    // goes from 1 to 2 and back to 1.
    const std::int64_t limit = std::min<std::int64_t>(3, std::max<std::int64_t>(1, maxDepth));
    return current + 1 > limit ? 1 : current + 1;
}

std::vector<std::string> levelIdsAscending(const ImpactLevels& levels, std::int64_t level) {
    const auto it = levels.find(level);
    return it == levels.end() ? std::vector<std::string>{} : std::vector<std::string>(it->second.begin(), it->second.end());
}

std::int64_t cycledIndex(std::int64_t index, std::int64_t delta, std::int64_t count) {
    // The remainder of a negative number is negative in C++, hence the second step: index 0, delta
    // -1 and count 5 give -1, then 4.
    return ((index + delta) % count + count) % count;
}

std::optional<std::string> firstCaller(const ProjectIR& model, const std::string& selectedId) {
    const Symbol* symbol = findSymbol(model, selectedId);
    return symbol ? smallest(symbol->refsIn) : std::nullopt;
}

std::optional<std::string> firstCallee(const ProjectIR& model, const std::string& selectedId) {
    const Symbol* symbol = findSymbol(model, selectedId);
    return symbol ? smallest(symbol->refsOut) : std::nullopt;
}

std::optional<std::string> firstSearchMatch(const ProjectIR& model, const QString& query) {
    const QString trimmed = query.trimmed();
    // Every string contains the empty one, so a blank query would otherwise match the first
    // symbol.
    if (trimmed.isEmpty())
        return std::nullopt;
    for (const auto& entry : model.symbols)
        if (QString::fromUtf8(entry.first.data(), static_cast<qsizetype>(entry.first.size()))
                .contains(trimmed, Qt::CaseInsensitive))
            return entry.first;
    return std::nullopt;
}

} // namespace lanternmoth
