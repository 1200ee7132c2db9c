/*
 * Answers each request with one rowsReady signal unless a newer request replaces it. Both the
 * inline and the worker path go through compute(), which is static and works only on its
 * arguments, so it shares no member state between threads.
 */
#include "sidebar/SymbolListFilter.h"

#include "support/NewestResult.h"

#include <algorithm>

namespace lanternmoth {

SymbolListFilter::SymbolListFilter(QObject* parent) : QObject(parent) {}

SymbolListRowSet SymbolListFilter::compute(const std::shared_ptr<const ProjectIR>& model,
                                           const std::shared_ptr<const SortedSymbols>& sorted,
                                           const SymbolListQuery& query) {
    if (!model)
        return {nullptr, std::make_shared<const std::vector<std::string>>()};
    // Every id listed: the rows are the sorted ids themselves, not a copy of them.
    const bool everyId = query.searchText.trimmed().isEmpty() && !query.kind &&
                         (!query.showOnlyAffected || !query.selectedId);
    // This pointer refers to the ids but shares ownership of the whole `sorted` object, keeping it
    // alive.
    if (everyId)
        return {model, std::shared_ptr<const std::vector<std::string>>(sorted, &sorted->ids)};
    return {model, std::make_shared<const std::vector<std::string>>(symbolListRows(sorted->ids, *model, query))};
}

void SymbolListFilter::request(std::shared_ptr<const ProjectIR> model, std::shared_ptr<const SortedSymbols> sorted,
                               SymbolListQuery query) {
    // 5000 symbols are still filtered here; 5001 go to the worker.
    if (!model || model->symbols.size() <= inlineLimit) {
        // Drops outstanding requests first, so a late result for an earlier model cannot replace
        // these rows.
        requests_.dropAll();
        pending_ = false;
        emit rowsReady(compute(model, sorted, query));
        return;
    }
    pending_ = true;
    runForNewest(
        worker_, requests_, this,
        [model = std::move(model), sorted = std::move(sorted), query = std::move(query)] {
            return compute(model, sorted, query);
        },
        [this](SymbolListRowSet rows) {
            pending_ = false;
            emit rowsReady(rows);
        });
}

} // namespace lanternmoth
