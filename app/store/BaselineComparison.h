#pragma once
// The baseline a person chose, compared with the model shown: the file is read, decoded and
// diffed against the model on a thread of its own, since a large snapshot takes a while, and
// the per-level deltas of a symbol's blast radius are counted on demand.

#include "Diff/ProjectDiff.h"
#include "support/BackgroundJobs.h"
#include "support/RequestTickets.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lanternmoth {

class BaselineComparison : public QObject {
public:
    /// A load's outcome: the baseline and its diff against `model` (none without a model), or
    /// no baseline and the failure's message.
    struct Loaded {
        std::shared_ptr<const ProjectIR> baseline;
        std::shared_ptr<const ProjectIR> model;
        std::optional<ProjectDiffResult> diff;
        QString failure;
    };

    struct LevelCounts {
        std::int64_t level;
        std::int64_t added;
        std::int64_t removed;
        bool operator==(const LevelCounts&) const = default;
    };

    /// `loaded` is called on the GUI thread with the outcome of the newest load only.
    explicit BaselineComparison(std::function<void(Loaded)> loaded) : loaded_(std::move(loaded)) {}

    /// Loads the file at `filePath` and diffs it against `model`. Of two loads, the later one
    /// stands; the earlier one's outcome is never handed out.
    void load(const QString& filePath, std::shared_ptr<const ProjectIR> model);

    /// How many symbols each level of `symbolId`'s blast radius gained and lost from `baseline`
    /// to `model`, for the levels 1 to `maxDepth` in order.
    static std::vector<LevelCounts> levelCounts(const std::string& symbolId, const ProjectIR& baseline,
                                                const ProjectIR& model, std::int64_t maxDepth);

private:
    const std::function<void(Loaded)> loaded_;
    RequestTickets loads_;
    /// Declared last, so it joins the loads before anything they use goes.
    BackgroundJobs jobs_;
};

} // namespace lanternmoth
