/*
 * Diffs two models and copies the added edges into a hash set, leaving the result itself whole.
 */
#include "store/ModelDiff.h"

namespace lanternmoth {

ModelDiff ModelDiff::of(const ProjectIR& baseline, const ProjectIR& model) {
    ModelDiff diff{ProjectDiff::diff(baseline, model), {}};
    diff.addedEdges.insert(diff.result.addedEdges.begin(), diff.result.addedEdges.end());
    return diff;
}

} // namespace lanternmoth
