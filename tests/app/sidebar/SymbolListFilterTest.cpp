/*
 * Checks that a symbol filter hands out only the rows of its newest request. A model above
 * `inlineLimit` is filtered off the caller's thread and its rows arrive through `rowsReady` once
 * the event loop runs, while a null model is answered inside `request`. The tests overlap
 * requests, or destroy the filter early, then keep the loop spinning so a stale answer would have
 * time to show.
 */
#include "sidebar/SymbolListFilter.h"

#include "app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace lanternmoth {
namespace {

using namespace lanternmoth::testing;

/// A model large enough to be filtered on the worker.
std::shared_ptr<const ProjectIR> largeModel() {
    auto model = std::make_shared<ProjectIR>();
    for (std::size_t i = 0; i < SymbolListFilter::inlineLimit + 1000; ++i) {
        // Symbol 4242 becomes m42.py:f4242:function, since 4242 % 50 is 42. The one-row
        // expectation below needs more than 4242 symbols but no more than 42420, because f42420
        // would match as well.
        const std::string id = "m" + std::to_string(i % 50) + ".py:f" + std::to_string(i) + ":function";
        model->symbols[id] = Symbol{id, SymbolKind::function, {}, {}, {}};
    }
    return model;
}

std::shared_ptr<const SortedSymbols> sortedOf(const std::shared_ptr<const ProjectIR>& model) {
    return std::make_shared<const SortedSymbols>(model ? sortedSymbolsOf(*model, {}) : SortedSymbols{});
}

SymbolListQuery search(const char* text) {
    SymbolListQuery query;
    query.searchText = QString::fromLatin1(text);
    return query;
}

TEST(SymbolListFilter, OnlyTheNewestRequestOfALargeModelIsHandedOut) {
    const auto model = largeModel();
    SymbolListFilter filter;
    std::vector<std::vector<std::string>> delivered;
    QObject::connect(&filter, &SymbolListFilter::rowsReady,
                     [&](const SymbolListRowSet& rows) { delivered.push_back(*rows.ids); });

    filter.request(model, sortedOf(model), search("f1"));
    filter.request(model, sortedOf(model), search("F4242"));
    EXPECT_TRUE(filter.pending());
    EXPECT_TRUE(delivered.empty()); // nothing on the caller's thread
    ASSERT_TRUE(waitUntil([&] { return !filter.pending(); }));
    // The first request's rows could still be on their way once `pending` is false, so the loop
    // runs on before the deliveries are counted.
    spinEventLoop(std::chrono::milliseconds(50));
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0], (std::vector<std::string>{"m42.py:f4242:function"}));

    // A small model, or none, is answered at once and supersedes the work still queued.
    filter.request(model, sortedOf(model), search("f"));
    filter.request(nullptr, sortedOf(nullptr), search("f"));
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_TRUE(delivered[1].empty());
    spinEventLoop(std::chrono::milliseconds(100));
    EXPECT_EQ(delivered.size(), 2u);
}

TEST(SymbolListFilter, GoesAwayWhileWorking) {
    const auto model = largeModel();
    // Declared outside the filter's scope because the slot writes to it by reference.
    int delivered = 0;
    {
        SymbolListFilter filter;
        QObject::connect(&filter, &SymbolListFilter::rowsReady, [&] { ++delivered; });
        filter.request(model, sortedOf(model), search("f"));
        filter.request(model, sortedOf(model), search("f9"));
    }
    spinEventLoop(std::chrono::milliseconds(50));
    EXPECT_EQ(delivered, 0);
}

} // namespace
} // namespace lanternmoth
