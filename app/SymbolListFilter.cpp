/*
 * Turns a model and a query into list rows, at once for a missing or small model and on a
 * one-thread pool for a larger one. Each request takes a new generation number, and a pooled
 * result is announced only while its number is still the newest. The sorted ids are kept for the
 * last model used, so a changed query alone does not sort again.
 */
#include "SymbolListFilter.h"

#include <algorithm>

namespace lanternmoth {

SymbolListFilter::SymbolListFilter(QObject* parent) : QObject(parent) { pool_.setMaxThreadCount(1); }

SymbolListFilter::~SymbolListFilter() {
    // Makes jobs already running or queued outdated; waiting for them matters because they capture
    // `this`.
    ++generation_;
    pool_.clear();
    pool_.waitForDone();
}

std::shared_ptr<const std::vector<std::string>>
SymbolListFilter::sortedIds(const std::shared_ptr<const ProjectIR>& model) {
    std::lock_guard lock(sortedMutex_);
    // Compares pointers, not contents: an equal model in another object is sorted anew.
    if (sortedFor_ != model) {
        auto ids = std::make_shared<std::vector<std::string>>();
        ids->reserve(model->symbols.size());
        for (const auto& entry : model->symbols)
            ids->push_back(entry.first);
        std::sort(ids->begin(), ids->end());
        sorted_ = std::move(ids);
        sortedFor_ = model;
    }
    return sorted_;
}

SymbolListRowSet SymbolListFilter::compute(const std::shared_ptr<const ProjectIR>& model,
                                           const SymbolListQuery& query) {
    if (!model)
        return {nullptr, std::make_shared<const std::vector<std::string>>()};
    return {model, std::make_shared<const std::vector<std::string>>(symbolListRows(*sortedIds(model), *model, query))};
}

void SymbolListFilter::request(std::shared_ptr<const ProjectIR> model, SymbolListQuery query) {
    const std::uint64_t generation = ++generation_;
    if (!model || model->symbols.size() <= inlineLimit) {
        pending_ = false;
        emit rowsReady(compute(model, query));
        return;
    }
    pending_ = true;
    pool_.start([this, generation, model = std::move(model), query = std::move(query)] {
        if (generation != generation_)
            return;
        SymbolListRowSet rows = compute(model, query);
        QMetaObject::invokeMethod(
            this,
            [this, generation, rows = std::move(rows)] {
                // A newer request may have arrived while this call waited in the event queue.
                if (generation != generation_)
                    return;
                pending_ = false;
                emit rowsReady(rows);
            },
            Qt::QueuedConnection);
    });
}

} // namespace lanternmoth
