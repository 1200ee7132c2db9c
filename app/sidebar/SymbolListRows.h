#pragma once
// What the sidebar's symbol list shows: which ids, and in which colour. Pure functions, so the
// rows of a large model can be worked out off the GUI thread.

#include "ImpactEngine.h"
#include "ImpactGraph.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lanternmoth {

/// Everything besides the model that decides the list's rows.
struct SymbolListQuery {
    QString searchText;
    std::optional<SymbolKind> kind;
    /// The "Filter: impacted only" switch.
    bool showOnlyAffected = false;
    std::optional<std::string> selectedId;
    /// The selection's callers at levels 1 and 2 (deeper levels play no part in the rows).
    ImpactLevels nearLevels;
};

/// Levels 1 and 2 of `levels`, what a query needs of the blast radius.
ImpactLevels nearImpactLevels(const ImpactLevels& levels);

/// `ids` unchanged unless the switch is on and a symbol is selected; then, in their order, the
/// selected id and the ids at level 1 or 2.
std::vector<std::string> filteredForImpact(std::vector<std::string> ids, bool showOnlyAffected,
                                           const std::optional<std::string>& selectedId,
                                           const ImpactLevels& levels);

/// The rows for `query`: the filter of the search text and kind over `sortedIds`, then the
/// impacted-only switch.
std::vector<std::string> symbolListRows(const std::vector<std::string>& sortedIds, const ProjectIR& model,
                                        const SymbolListQuery& query);

/// Red for the selected id, orange at level 1, yellow at level 2; `primary` otherwise.
QColor rowColor(const std::string& id, const std::optional<std::string>& selectedId,
                std::optional<std::int64_t> level, const QColor& primary);

} // namespace lanternmoth
