#include "sidebar/SymbolListFilter.h"

#include "Support/BackgroundDisposal.h"
#include "support/GuiThread.h"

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
    if (everyId)
        return {model, std::shared_ptr<const std::vector<std::string>>(sorted, &sorted->ids)};
    return {model, std::make_shared<const std::vector<std::string>>(symbolListRows(sorted->ids, *model, query))};
}

void SymbolListFilter::request(std::shared_ptr<const ProjectIR> model, std::shared_ptr<const SortedSymbols> sorted,
                               SymbolListQuery query) {
    const std::uint64_t ticket = requests_.issue();
    if (!model || model->symbols.size() <= inlineLimit) {
        pending_ = false;
        emit rowsReady(compute(model, sorted, query));
        return;
    }
    pending_ = true;
    worker_.start([this, ticket, model = std::move(model), sorted = std::move(sorted), query = std::move(query)] {
        if (!requests_.isNewest(ticket))
            return;
        SymbolListRowSet rows = compute(model, sorted, query);
        postTo(this, [this, ticket, rows = std::move(rows)]() mutable {
            assertGuiThread();
            if (!requests_.isNewest(ticket)) {
                // Rows nobody shows can be as large as any: they are freed off the GUI thread too.
                disposeInBackground([rows = std::move(rows)] {});
                return;
            }
            pending_ = false;
            emit rowsReady(rows);
        });
    });
}

} // namespace lanternmoth
