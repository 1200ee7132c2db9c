#include "graph/GraphArranger.h"

#include "Support/BackgroundDisposal.h"
#include "support/GuiThread.h"

namespace lanternmoth {

GraphArranger::GraphArranger(QObject* parent) : QObject(parent) {}

void GraphArranger::request(ArrangementRequest request) {
    const std::uint64_t ticket = tickets_.issue();
    pending_ = true;
    worker_.start([this, ticket, hold = hold_, request = std::move(request)]() mutable {
        if (!tickets_.isNewest(ticket))
            return;
        auto arrangement = std::make_shared<GraphArrangement>(arrangeGraph(std::move(request)));
        // A stale arrangement is freed here rather than on the GUI thread.
        if (!tickets_.isNewest(ticket))
            return;
        if (hold)
            hold();
        postTo(this, [this, ticket, arrangement = std::move(arrangement)]() mutable {
            assertGuiThread();
            if (!tickets_.isNewest(ticket)) {
                // It may hold the last reference to a model the store has let go of: freeing
                // that here would hold the window still.
                disposeInBackground([arrangement = std::move(arrangement)] {});
                return;
            }
            pending_ = false;
            emit arranged(arrangement);
        });
    });
}

void GraphArranger::dropAll() {
    tickets_.dropAll();
    pending_ = false;
}

} // namespace lanternmoth
