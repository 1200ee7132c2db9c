#pragma once
// The sidebar's one-line texts about a baseline diff.

#include "Diff/ProjectDiff.h"
#include "store/ProjectStore.h"

#include <QString>

namespace lanternmoth {

/// "+<added>/-<removed> edges, +<added>/-<removed> symbols".
QString diffSummaryText(const ProjectDiffResult& diff);
/// "L<level>: +<added>/-<removed>".
QString levelDeltaText(const ProjectStore::LevelCounts& counts);

} // namespace lanternmoth
