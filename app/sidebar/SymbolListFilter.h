#pragma once
// Works out the symbol list's rows. A small model is filtered at once; a large one on a worker
// thread, so typing in the filter field never waits for a pass over every id. Each request
// carries a ticket and only the newest request's rows are handed out.

#include "modeldata/SortedSymbols.h"
#include "sidebar/SymbolListRows.h"
#include "support/BackgroundJobs.h"
#include "support/RequestTickets.h"

#include <QObject>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace lanternmoth {

struct SymbolListRowSet {
    /// The model the rows were taken from (nothing for no model).
    std::shared_ptr<const ProjectIR> model;
    std::shared_ptr<const std::vector<std::string>> ids;
};

class SymbolListFilter : public QObject {
    Q_OBJECT
public:
    /// Models with at most this many symbols are filtered on the caller's thread: a pass over
    /// them takes well under a millisecond.
    static constexpr std::size_t inlineLimit = 5000;

    explicit SymbolListFilter(QObject* parent = nullptr);

    /// `rowsReady` follows, at once for a small model or no model, later for a large one,
    /// unless a newer request comes first.
    /// `sorted` holds the model's symbols in id order; the rows share its ids where they can.
    void request(std::shared_ptr<const ProjectIR> model, std::shared_ptr<const SortedSymbols> sorted,
                 SymbolListQuery query);
    /// True while a request's rows are still being worked out.
    bool pending() const { return pending_; }

signals:
    void rowsReady(const SymbolListRowSet& rows);

private:
    static SymbolListRowSet compute(const std::shared_ptr<const ProjectIR>& model,
                                    const std::shared_ptr<const SortedSymbols>& sorted, const SymbolListQuery& query);

    RequestTickets requests_;
    bool pending_ = false;
    /// One worker: requests queue behind each other and stale ones end at once. Declared last,
    /// so it joins its job before the tickets the job reads go.
    BackgroundJobs worker_{1};
};

} // namespace lanternmoth
