/*
 * Builds and writes each export in a job, then posts its end back to the GUI thread, where the
 * count and the handlers are used. The count covers all running exports, while the ticket picks
 * out the newest, so an older one's failure goes unreported.
 */
#include "store/ExportJobs.h"

#include "exports/GraphExport.h"
#include "support/GuiThread.h"

namespace lanternmoth {

void ExportJobs::start(GraphExportFormat format, const QString& destination, std::shared_ptr<const ProjectIR> model,
                       std::shared_ptr<const SortedSymbols> layout) {
    setRunning(running_ + 1);
    const std::uint64_t ticket = exports_.issue();
    // Claimed before the job starts, so claims follow the order of the calls, not of the threads.
    const DestinationClaims::Claim claim = destinations_.claim(destination);
    // The position map of a large model takes a while to build: the job makes it.
    jobs_.start([this, format, claim, model = std::move(model), layout = std::move(layout), ticket] {
        std::optional<QString> failure;
        try {
            writeFileAtomically(GraphExport::makeData(format, *model, positionsOf(*layout)), destinations_, claim);
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        postTo(this, [this, failure, ticket] {
            assertGuiThread();
            // Lowered for a stale export too, or `inProgress()` would stay true.
            setRunning(running_ - 1);
            if (exports_.isNewest(ticket))
                handlers_.newestEnded(failure);
        });
    });
}

void ExportJobs::setRunning(int count) {
    // Read before the count changes: going from 0 to 1 notifies, from 1 to 2 does not.
    const bool was = inProgress();
    running_ = count;
    if (was != inProgress())
        handlers_.inProgressChanged();
}

} // namespace lanternmoth
