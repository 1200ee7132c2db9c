#pragma once
// A model's diff against a baseline in the form the store keeps it. Made off the GUI thread:
// both the diff and the set of its added edges grow with the models.

#include "Diff/ProjectDiff.h"

#include <unordered_set>

namespace lanternmoth {

struct ModelDiff {
    ProjectDiffResult result;
    /// The added edges gathered for the graph's lookups.
    std::unordered_set<ProjectDiffResult::Edge> addedEdges;

    static ModelDiff of(const ProjectIR& baseline, const ProjectIR& model);
};

} // namespace lanternmoth
