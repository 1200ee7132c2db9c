#pragma once
// Makes the impact graph's arrangements on a worker thread, so that placing every node of a
// large model never holds the window still. Each request carries a ticket; only the newest
// request's arrangement is handed back, on the GUI thread.

#include "graph/GraphArrangement.h"
#include "support/BackgroundJobs.h"
#include "support/RequestTickets.h"

#include <QObject>

#include <functional>
#include <memory>

namespace lanternmoth {

class GraphArranger : public QObject {
    Q_OBJECT
public:
    explicit GraphArranger(QObject* parent = nullptr);

    /// `arranged` follows later, unless a newer request or `dropAll` comes first.
    void request(ArrangementRequest request);
    /// No arrangement asked for so far is handed back.
    void dropAll();
    /// True while the newest request's arrangement is still being made.
    bool pending() const { return pending_; }
    /// For tests: `hold` runs on the worker with each arrangement made, before it is handed
    /// back, so a test that blocks in it decides when the arrangement arrives.
    void setHold(std::function<void()> hold) { hold_ = std::move(hold); }

signals:
    void arranged(const std::shared_ptr<GraphArrangement>& arrangement);

private:
    std::function<void()> hold_;
    RequestTickets tickets_;
    bool pending_ = false;
    /// One worker: requests queue behind each other and stale ones end at once. Declared last,
    /// so it joins its job before the tickets the job reads go.
    BackgroundJobs worker_{1};
};

} // namespace lanternmoth
