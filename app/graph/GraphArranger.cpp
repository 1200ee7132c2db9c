/*
 * Queues each request as a job whose result comes back through a callback; `pending_` spans the
 * time between.
 */
#include "graph/GraphArranger.h"

#include "support/NewestResult.h"

namespace lanternmoth {

GraphArranger::GraphArranger(QObject* parent) : QObject(parent) {}

void GraphArranger::request(ArrangementRequest request) {
    pending_ = true;
    runForNewest(
        worker_, tickets_, this,
        [request = std::move(request)]() mutable {
            return std::make_shared<GraphArrangement>(arrangeGraph(std::move(request)));
        },
        [this](std::shared_ptr<GraphArrangement> arrangement) {
            // Cleared before the signal, so a slot that makes a new request leaves it true.
            pending_ = false;
            emit arranged(arrangement);
        },
        hold_);
}

void GraphArranger::dropAll() {
    tickets_.dropAll();
    pending_ = false;
}

} // namespace lanternmoth
