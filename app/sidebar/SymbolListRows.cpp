/*
 * Decides which ids the list shows and how each is coloured. Text and kind are filtered first,
 * then impact; both steps must keep the ascending order, because SymbolListModel::rowOf() does a
 * binary search on the result.
 */
#include "sidebar/SymbolListRows.h"

#include "widgets/AppStyle.h"
#include "modeldata/SymbolFilter.h"

#include <algorithm>

namespace lanternmoth {
namespace {

// A level missing from the map counts as one with no ids.
bool atLevel(const ImpactLevels& levels, std::int64_t level, const std::string& id) {
    const auto it = levels.find(level);
    return it != levels.end() && it->second.contains(id);
}

} // namespace

ImpactLevels nearImpactLevels(const ImpactLevels& levels) {
    ImpactLevels near;
    for (std::int64_t level : {1, 2})
        if (const auto it = levels.find(level); it != levels.end())
            near.insert(*it);
    return near;
}

std::vector<std::string> filteredForImpact(std::vector<std::string> ids, bool showOnlyAffected,
                                           const std::optional<std::string>& selectedId,
                                           const ImpactLevels& levels) {
    if (!showOnlyAffected || !selectedId)
        return ids;
    // With ids a, b, c, d, selection b, d at level 1 and a at level 3, this leaves b and d.
    std::erase_if(ids, [&](const std::string& id) {
        return id != *selectedId && !atLevel(levels, 1, id) && !atLevel(levels, 2, id);
    });
    return ids;
}

std::vector<std::string> symbolListRows(const std::vector<std::string>& sortedIds, const ProjectIR& model,
                                        const SymbolListQuery& query) {
    return filteredForImpact(filterSymbolIds(sortedIds, model, query.searchText, query.kind),
                             query.showOnlyAffected, query.selectedId, query.nearLevels);
}

QColor rowColor(const std::string& id, const std::optional<std::string>& selectedId,
                std::optional<std::int64_t> level, const QColor& primary) {
    // Checked first, so the selected symbol is red whatever its level. An empty level equals
    // neither number below and, like level 3, ends in `primary`.
    if (selectedId && id == *selectedId)
        return NamedColor::red;
    if (level == 2)
        return NamedColor::yellow;
    if (level == 1)
        return NamedColor::orange;
    return primary;
}

} // namespace lanternmoth
