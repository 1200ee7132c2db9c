/*
 * Runs loads, diffs and counts as background jobs, each kind with tickets of its own, so a new
 * load leaves a pending diff or count standing. A job's first lambda works only on what it
 * captured and touches no member; its return value goes to the second lambda, which hands it to
 * the matching handler. A failed load still reports an outcome, with a message in it, whereas a
 * diff or count that runs out of memory reports nothing.
 */
#include "store/BaselineComparison.h"

#include "store/BaselineFile.h"
#include "support/NewestResult.h"

#include <new>

namespace lanternmoth {

void BaselineComparison::load(const QString& filePath, std::shared_ptr<const ProjectIR> model) {
    runForNewest(
        jobs_, loads_, this,
        [filePath, model = std::move(model)] {
            // The model travels with the outcome so that the receiver can tell whether the diff
            // still belongs to the model it shows.
            Loaded outcome{nullptr, model, std::nullopt, {}};
            try {
                auto baseline = std::make_shared<const ProjectIR>(readBaseline(filePath));
                if (model)
                    outcome.diff = ModelDiff::of(*baseline, *model);
                // Set last: if the diff throws, the baseline stays null beside the failure, and
                // testing `baseline` alone is enough to tell the two outcomes apart.
                outcome.baseline = std::move(baseline);
            } catch (const std::exception& error) {
                outcome.failure = QStringLiteral("Failed to load baseline: ") + QString::fromUtf8(error.what());
            }
            return outcome;
        },
        [this](Loaded outcome) { handlers_.loaded(std::move(outcome)); });
}

// The two models are already in memory and valid, so only running out of memory can stop a
// diff or a count; the outcome is then left out, as if never asked for, instead of ending the
// program on a worker thread.

void BaselineComparison::compare(std::shared_ptr<const ProjectIR> baseline, std::shared_ptr<const ProjectIR> model) {
    runForNewest(
        jobs_, comparisons_, this,
        [baseline = std::move(baseline), model = std::move(model)]() -> std::optional<Compared> {
            try {
                // The captures are const here, so the shared pointers are copied into the outcome;
                // the models themselves are not.
                return Compared{baseline, model, ModelDiff::of(*baseline, *model)};
            } catch (const std::bad_alloc&) {
                return std::nullopt;
            }
        },
        [this](std::optional<Compared> outcome) {
            // Without an outcome the handler is not called, and the receiver keeps the state it
            // has.
            if (outcome)
                handlers_.compared(std::move(*outcome));
        });
}

void BaselineComparison::count(std::string symbolId, std::shared_ptr<const ProjectIR> baseline,
                               std::shared_ptr<const ProjectIR> model, std::int64_t maxDepth) {
    runForNewest(
        jobs_, counts_, this,
        [symbolId = std::move(symbolId), baseline = std::move(baseline), model = std::move(model),
         maxDepth]() -> std::optional<std::vector<LevelCounts>> {
            try {
                return levelCounts(symbolId, *baseline, *model, maxDepth);
            } catch (const std::bad_alloc&) {
                return std::nullopt;
            }
        },
        [this](std::optional<std::vector<LevelCounts>> outcome) {
            if (outcome)
                handlers_.counted(std::move(*outcome));
        });
}

std::vector<BaselineComparison::LevelCounts> BaselineComparison::levelCounts(const std::string& symbolId,
                                                                             const ProjectIR& baseline,
                                                                             const ProjectIR& model,
                                                                             std::int64_t maxDepth) {
    const auto delta = ProjectDiff::blastRadiusDelta(symbolId, baseline, model, maxDepth);
    std::vector<LevelCounts> counts;
    // Walking the levels, not the delta, gives ascending order. A level missing from the delta
    // gets no entry: with `maxDepth` 3 and changes at 1 and 3 the result has two items. A
    // `maxDepth` below 1 gives none.
    for (std::int64_t level = 1; level <= maxDepth; ++level)
        if (const auto it = delta.find(level); it != delta.end())
            counts.push_back({level, static_cast<std::int64_t>(it->second.added.size()),
                              static_cast<std::int64_t>(it->second.removed.size())});
    return counts;
}

} // namespace lanternmoth
