#pragma once
// Exports built and written on threads of their own: the position map and the bytes of a large
// model take a while. Of two exports to one file, the later one's bytes stand; the outcome
// reported is the newest export's.

#include "ImpactGraph.h"
#include "exports/AtomicFile.h"
#include "exports/GraphExportFormat.h"
#include "modeldata/SortedSymbols.h"
#include "support/BackgroundJobs.h"
#include "support/RequestTickets.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace lanternmoth {

class ExportJobs : public QObject {
public:
    /// Called on the GUI thread.
    struct Handlers {
        /// `inProgress()` changed.
        std::function<void()> inProgressChanged;
        /// The newest export ended: without a message, or with the failure's.
        std::function<void(std::optional<QString> failure)> newestEnded;
    };

    explicit ExportJobs(Handlers handlers) : handlers_(std::move(handlers)) {}

    /// True while at least one export is being built or written.
    bool inProgress() const { return running_ > 0; }
    /// Writes `model`, laid out by `layout`, to `destination` in `format`.
    void start(GraphExportFormat format, const QString& destination, std::shared_ptr<const ProjectIR> model,
               std::shared_ptr<const SortedSymbols> layout);

private:
    void setRunning(int count);

    const Handlers handlers_;
    int running_ = 0;
    RequestTickets exports_;
    DestinationClaims destinations_;
    /// Declared last, so it joins the exports before the claims they write through go.
    BackgroundJobs jobs_;
};

} // namespace lanternmoth
