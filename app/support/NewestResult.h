#pragma once
// A background request whose result only its newest one of a kind may show: the steps that
// grow with the model (arranging the graph, filtering the list, comparing with a baseline) each
// run through it.

#include "Support/BackgroundDisposal.h"
#include "support/BackgroundJobs.h"
#include "support/GuiThread.h"
#include "support/RequestTickets.h"

#include <QObject>

#include <functional>
#include <utility>

namespace lanternmoth {

/// Issues a ticket of `tickets` and runs `work` on `jobs`; hands its result to `apply` on
/// `receiver`'s thread while the request is still the newest of its kind. A request already
/// stale when its job starts does no work, and one gone stale meanwhile is freed where it was
/// made. A result that arrives stale is freed on the disposal thread: it may hold the last
/// reference to a model, and freeing that would hold the window still. `beforeHandBack`, when
/// set, runs on the job's thread just before the result is handed back (a test holds it there).
template <typename Work, typename Apply>
void runForNewest(BackgroundJobs& jobs, RequestTickets& tickets, QObject* receiver, Work work, Apply apply,
                  std::function<void()> beforeHandBack = {}) {
    const std::uint64_t ticket = tickets.issue();
    jobs.start([&tickets, ticket, receiver, work = std::move(work), apply = std::move(apply),
                beforeHandBack = std::move(beforeHandBack)]() mutable {
        if (!tickets.isNewest(ticket))
            return;
        auto result = work();
        if (!tickets.isNewest(ticket))
            return;
        if (beforeHandBack)
            beforeHandBack();
        postTo(receiver, [&tickets, ticket, result = std::move(result), apply = std::move(apply)]() mutable {
            assertGuiThread();
            if (tickets.isNewest(ticket))
                apply(std::move(result));
            else
                disposeInBackground([result = std::move(result)] {});
        });
    });
}

} // namespace lanternmoth
