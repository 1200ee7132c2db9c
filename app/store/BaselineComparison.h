#pragma once
// The baseline a person chose, compared with the model shown. Everything here grows with the
// models, so it all runs on threads of its own: reading and decoding the file, diffing it
// against the model, and counting the per-level deltas of a symbol's blast radius. Of each
// kind of request the newest stands: an older one's outcome is never handed out.

#include "store/ModelDiff.h"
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
        std::optional<ModelDiff> diff;
        QString failure;
    };

    /// A diff of `model` against `baseline`.
    struct Compared {
        std::shared_ptr<const ProjectIR> baseline;
        std::shared_ptr<const ProjectIR> model;
        ModelDiff diff;
    };

    struct LevelCounts {
        std::int64_t level;
        std::int64_t added;
        std::int64_t removed;
        bool operator==(const LevelCounts&) const = default;
    };

    /// Called on the GUI thread, each with the outcome of the newest request of its kind only.
    struct Handlers {
        std::function<void(Loaded)> loaded;
        std::function<void(Compared)> compared;
        std::function<void(std::vector<LevelCounts>)> counted;
    };

    explicit BaselineComparison(Handlers handlers) : handlers_(std::move(handlers)) {}

    /// Loads the file at `filePath` and diffs it against `model`.
    void load(const QString& filePath, std::shared_ptr<const ProjectIR> model);
    /// Diffs `model` against `baseline`.
    void compare(std::shared_ptr<const ProjectIR> baseline, std::shared_ptr<const ProjectIR> model);
    /// Makes the comparison asked for last stale, as when the diff it would give is not wanted.
    void dropComparison() { comparisons_.dropAll(); }
    /// Counts the per-level deltas of `symbolId`'s blast radius (see `levelCounts`).
    void count(std::string symbolId, std::shared_ptr<const ProjectIR> baseline, std::shared_ptr<const ProjectIR> model,
               std::int64_t maxDepth);
    /// Makes the count asked for last stale.
    void dropCount() { counts_.dropAll(); }

    /// How many symbols each level of `symbolId`'s blast radius gained and lost from `baseline`
    /// to `model`, for the levels 1 to `maxDepth` in order.
    static std::vector<LevelCounts> levelCounts(const std::string& symbolId, const ProjectIR& baseline,
                                                const ProjectIR& model, std::int64_t maxDepth);

    /// The threads the requests run on, for a test to hold them with a gate.
    BackgroundJobs& jobs() { return jobs_; }

private:
    const Handlers handlers_;
    RequestTickets loads_;
    RequestTickets comparisons_;
    RequestTickets counts_;
    /// Declared last, so it joins the requests before anything they use goes.
    BackgroundJobs jobs_;
};

} // namespace lanternmoth
