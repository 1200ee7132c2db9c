#include "Pipeline/BatchRunner.h"

#include "SymbolScanner.h"

namespace lanternmoth {

BatchRunner::BatchRunner(WorkerPool& pool, AsyncSemaphore& semaphore, const FileStepContext& context)
    : pool_(pool), semaphore_(semaphore), context_(context) {}

BatchRunner::~BatchRunner() { cancelAndDrain(); }

void BatchRunner::start(std::vector<EnumeratedFile>&& files) {
    {
        std::lock_guard lock(mutex_);
        batchCancelled_ = false;
        outstanding_ += files.size();
    }
    for (auto& file : files) {
        pool_.post([this, file = std::move(file)]() mutable {
            Outcome outcome = runOne(std::move(file));
            // Notified under the lock: once the last outcome is in, the scanning thread may
            // return from cancelAndDrain() and destroy this runner, its condition variable
            // included, so nothing here may touch either after the lock is let go.
            std::lock_guard lock(mutex_);
            finished_.push_back(std::move(outcome));
            outcomeAvailable_.notify_all();
        });
    }
}

BatchRunner::Outcome BatchRunner::takeNext() {
    std::unique_lock lock(mutex_);
    outcomeAvailable_.wait(lock, [&] { return !finished_.empty(); });
    Outcome outcome = std::move(finished_.front());
    finished_.pop_front();
    --outstanding_;
    return outcome;
}

void BatchRunner::cancelAndDrain() {
    std::unique_lock lock(mutex_);
    batchCancelled_ = true;
    outcomeAvailable_.wait(lock, [&] { return outstanding_ == finished_.size(); });
    outstanding_ = 0;
    finished_.clear();
}

BatchRunner::Outcome BatchRunner::runOne(EnumeratedFile file) {
    Outcome outcome{std::move(file), {}, nullptr};
    semaphore_.wait();
    try {
        bool cancelled;
        {
            std::lock_guard lock(mutex_);
            cancelled = batchCancelled_;
        }
        if (cancelled) throw SymbolScannerError::cancelled();
        outcome.result = parseAndCache(outcome.file, context_);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    semaphore_.signal();
    return outcome;
}

} // namespace lanternmoth
