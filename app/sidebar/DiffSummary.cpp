/*
 * Formats diff counts as short texts: 3 added and 1 removed edges with 0 and 2 symbols give "+3/-1
 * edges, +0/-2 symbols".
 */
#include "sidebar/DiffSummary.h"

namespace lanternmoth {

QString diffSummaryText(const ProjectDiffResult& diff) {
    return QStringLiteral("+%1/-%2 edges, +%3/-%4 symbols")
        .arg(diff.addedEdges.size())
        .arg(diff.removedEdges.size())
        .arg(diff.addedSymbols.size())
        .arg(diff.removedSymbols.size());
}

QString levelDeltaText(const ProjectStore::LevelCounts& counts) {
    return QStringLiteral("L%1: +%2/-%3").arg(counts.level).arg(counts.added).arg(counts.removed);
}

} // namespace lanternmoth
