/*
 * Shares a queue of files among worker threads and gathers an outcome for each file. start() fills
 * the queue, a worker runs one file under a semaphore permit and puts its outcome in a second
 * queue, and takeNext() empties that one. A single mutex guards both queues, the outstanding count
 * and the cancel flag. Cancelled and failed files yield outcomes too, which cancelAndDrain()
 * relies on to finish waiting.
 */
#include "BatchRunner.h"

#include "SymbolScanner.h"

namespace lanternmoth {

BatchRunner::BatchRunner(std::size_t workers, AsyncSemaphore& semaphore, const FileStepContext& context)
    : semaphore_(semaphore), context_(context) {
    workers_.reserve(workers);
    for (std::size_t i = 0; i < workers; ++i)
        workers_.emplace_back([this](std::stop_token stop) { workerLoop(stop); });
}

BatchRunner::~BatchRunner() {
    // Draining first leaves the queue empty; a worker asked to stop would otherwise still run the
    // files left in it.
    cancelAndDrain();
    for (auto& worker : workers_) worker.request_stop();
    workAvailable_.notify_all();
    workers_.clear(); // joins
}

void BatchRunner::start(std::vector<EnumeratedFile>&& files) {
    {
        std::lock_guard lock(mutex_);
        batchCancelled_ = false;
        outstanding_ += files.size();
        for (auto& file : files) pending_.push_back(std::move(file));
    }
    workAvailable_.notify_all();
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
    // Files queued, running or finished but not taken are outstanding: with 5 started and 2 taken,
    // this waits for 3 outcomes.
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
            // Read only once the permit is held, so a batch cancelled during that wait is noticed.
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

void BatchRunner::workerLoop(std::stop_token stop) {
    while (true) {
        EnumeratedFile file;
        {
            std::unique_lock lock(mutex_);
            if (!workAvailable_.wait(lock, stop, [&] { return !pending_.empty(); })) return;
            file = std::move(pending_.front());
            pending_.pop_front();
        }
        Outcome outcome = runOne(std::move(file));
        {
            std::lock_guard lock(mutex_);
            finished_.push_back(std::move(outcome));
        }
        outcomeAvailable_.notify_all();
    }
}

} // namespace lanternmoth
