#pragma once
// Runs the per-file steps of one batch on a fixed set of worker threads and hands their results
// back to the scanning thread in the order they finish.

#include "Cache/AsyncSemaphore.h"
#include "FileAnalysisStep.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace lanternmoth {

class BatchRunner {
public:
    struct Outcome {
        EnumeratedFile file;
        FileStepResult result;
        std::exception_ptr error;
    };

    /// `workers` threads serve the batches; each step holds a permit of `semaphore` while it
    /// runs, so no more than its permits are ever in work at once.
    BatchRunner(std::size_t workers, AsyncSemaphore& semaphore, const FileStepContext& context);
    ~BatchRunner();
    BatchRunner(const BatchRunner&) = delete;
    BatchRunner& operator=(const BatchRunner&) = delete;

    /// Queues the batch's files in list order; every file yields exactly one outcome.
    void start(std::vector<EnumeratedFile>&& files);
    /// The next finished outcome; blocks until one is there.
    Outcome takeNext();
    /// Makes every step of the batch that has not started yet end as cancelled, and drops
    /// all outcomes of the batch once its steps are over.
    void cancelAndDrain();

private:
    void workerLoop(std::stop_token stop);
    Outcome runOne(EnumeratedFile file);

    AsyncSemaphore& semaphore_;
    const FileStepContext& context_;
    std::mutex mutex_;
    std::condition_variable_any workAvailable_;
    std::condition_variable outcomeAvailable_;
    std::deque<EnumeratedFile> pending_;
    std::deque<Outcome> finished_;
    std::size_t outstanding_ = 0;
    bool batchCancelled_ = false;
    std::vector<std::jthread> workers_;
};

} // namespace lanternmoth
