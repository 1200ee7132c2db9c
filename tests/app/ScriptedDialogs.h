#pragma once
// Dialog answers given by a test instead of a person.

#include "store/StoreDialogs.h"

#include <optional>
#include <vector>

namespace lanternmoth::testing {

class ScriptedDialogs : public StoreDialogs {
public:
    /// Paths returned by the choosers ("" = cancelled).
    QString folder, baselineFile, exportDestination;
    /// The answer to the large-project question; unset keeps the question open until `answer`.
    std::optional<LargeProjectAnswer> largeProjectAnswer = LargeProjectAnswer::cancel;

    std::vector<std::int64_t> askedCounts;
    int withdrawn = 0;
    std::function<void(const QString&)> pendingExport;

    void chooseProjectFolder(std::function<void(const QString&)> done) override { done(folder); }
    void chooseBaselineFile(std::function<void(const QString&)> done) override { done(baselineFile); }
    void chooseExportDestination(GraphExportFormat, std::function<void(const QString&)> done) override {
        // Kept open until the test answers, so it can change things while the dialog is up.
        pendingExport = std::move(done);
    }
    void askLargeProject(std::int64_t count, std::function<void(LargeProjectAnswer)> done) override {
        askedCounts.push_back(count);
        if (largeProjectAnswer)
            done(*largeProjectAnswer);
        else
            pendingAnswer = std::move(done);
    }
    void withdrawLargeProjectQuestion() override {
        ++withdrawn;
        pendingAnswer = nullptr;
    }
    void answer(LargeProjectAnswer a) {
        auto done = std::move(pendingAnswer);
        pendingAnswer = nullptr;
        if (done)
            done(a);
    }

private:
    std::function<void(LargeProjectAnswer)> pendingAnswer;
};

} // namespace lanternmoth::testing
