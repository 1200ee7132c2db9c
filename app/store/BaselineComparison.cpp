#include "store/BaselineComparison.h"

#include "store/BaselineFile.h"
#include "support/GuiThread.h"

namespace lanternmoth {

void BaselineComparison::load(const QString& filePath, std::shared_ptr<const ProjectIR> model) {
    const std::uint64_t ticket = loads_.issue();
    jobs_.start([this, filePath, model = std::move(model), ticket] {
        Loaded outcome{nullptr, model, std::nullopt, {}};
        try {
            auto baseline = std::make_shared<const ProjectIR>(readBaseline(filePath));
            if (model)
                outcome.diff = ProjectDiff::diff(*baseline, *model);
            outcome.baseline = std::move(baseline);
        } catch (const std::exception& error) {
            outcome.failure = QStringLiteral("Failed to load baseline: ") + QString::fromUtf8(error.what());
        }
        postTo(this, [this, outcome = std::move(outcome), ticket]() mutable {
            assertGuiThread();
            if (loads_.isNewest(ticket))
                loaded_(std::move(outcome));
        });
    });
}

std::vector<BaselineComparison::LevelCounts> BaselineComparison::levelCounts(const std::string& symbolId,
                                                                             const ProjectIR& baseline,
                                                                             const ProjectIR& model,
                                                                             std::int64_t maxDepth) {
    const auto delta = ProjectDiff::blastRadiusDelta(symbolId, baseline, model, maxDepth);
    std::vector<LevelCounts> counts;
    for (std::int64_t level = 1; level <= maxDepth; ++level)
        if (const auto it = delta.find(level); it != delta.end())
            counts.push_back({level, static_cast<std::int64_t>(it->second.added.size()),
                              static_cast<std::int64_t>(it->second.removed.size())});
    return counts;
}

} // namespace lanternmoth
