#include "sidebar/SymbolListFilter.h"

#include <algorithm>

namespace lanternmoth {

SymbolListFilter::SymbolListFilter(QObject* parent) : QObject(parent) { pool_.setMaxThreadCount(1); }

SymbolListFilter::~SymbolListFilter() {
    ++generation_;
    pool_.clear();
    pool_.waitForDone();
}

SymbolListRowSet SymbolListFilter::compute(const std::shared_ptr<const ProjectIR>& model,
                                           const std::shared_ptr<const SortedSymbols>& sorted,
                                           const SymbolListQuery& query) {
    if (!model)
        return {nullptr, std::make_shared<const std::vector<std::string>>()};
    // Every id listed: the rows are the sorted ids themselves, not a copy of them.
    const bool everyId = query.searchText.trimmed().isEmpty() && !query.kind &&
                         (!query.showOnlyAffected || !query.selectedId);
    if (everyId)
        return {model, std::shared_ptr<const std::vector<std::string>>(sorted, &sorted->ids)};
    return {model, std::make_shared<const std::vector<std::string>>(symbolListRows(sorted->ids, *model, query))};
}

void SymbolListFilter::request(std::shared_ptr<const ProjectIR> model, std::shared_ptr<const SortedSymbols> sorted,
                               SymbolListQuery query) {
    const std::uint64_t generation = ++generation_;
    if (!model || model->symbols.size() <= inlineLimit) {
        pending_ = false;
        emit rowsReady(compute(model, sorted, query));
        return;
    }
    pending_ = true;
    pool_.start([this, generation, model = std::move(model), sorted = std::move(sorted), query = std::move(query)] {
        if (generation != generation_)
            return;
        SymbolListRowSet rows = compute(model, sorted, query);
        QMetaObject::invokeMethod(
            this,
            [this, generation, rows = std::move(rows)] {
                if (generation != generation_)
                    return;
                pending_ = false;
                emit rowsReady(rows);
            },
            Qt::QueuedConnection);
    });
}

} // namespace lanternmoth
