#pragma once
// The sidebar's symbol filter as a pure function, so it can run off the GUI thread.

#include "ImpactGraph.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace lanternmoth {

/// The ids of `sortedIds`, in order, that pass the kind filter (an id without a symbol fails
/// while a filter is set) and contain `searchText` trimmed, ignoring case.
std::vector<std::string> filterSymbolIds(const std::vector<std::string>& sortedIds, const ProjectIR& model,
                                         const QString& searchText, std::optional<SymbolKind> kind);

} // namespace lanternmoth
