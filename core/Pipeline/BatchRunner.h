#pragma once
// Runs the per-file steps of one batch on a worker pool and hands their results back to the
// scanning thread in the order they finish, telling it meanwhile which file has been in work
// for long. Fresh records are encoded and written on a thread of their own: the open and rename
// calls contend for the records folder, and the workers go on to their next file meanwhile.

#include "Pipeline/AsyncSemaphore.h"
#include "Pipeline/FileAnalysisStep.h"
#include "Pipeline/WorkerPool.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace lanternmoth {

class BatchRunner {
public:
    struct Outcome {
        EnumeratedFile file;
        /// The record's symbols are moved out into `symbols`; its call sites and imports are
        /// kept only when the record could not be stored, since linking reads stored ones back.
        FileStepResult result;
        /// The record's symbols as model entries (empty sets of callers and callees), made once
        /// the record is written, before the outcome is handed back, so that the scanning
        /// thread only has to link them into the model.
        SymbolMap symbols;
        std::exception_ptr error;
    };

    /// Each step holds a permit of `semaphore` while it runs, so no more than its permits are
    /// ever in work at once.
    BatchRunner(WorkerPool& pool, AsyncSemaphore& semaphore, const FileStepContext& context);
    /// Waits for every step it started.
    ~BatchRunner();
    BatchRunner(const BatchRunner&) = delete;
    BatchRunner& operator=(const BatchRunner&) = delete;

    /// Queues the batch's files in list order; every file yields exactly one outcome.
    void start(std::vector<EnumeratedFile>&& files);
    /// Every outcome finished so far, in the order they finished; empty when none came within
    /// `wait`.
    std::vector<Outcome> takeFinished(std::chrono::milliseconds wait);
    /// The file whose step has been in work longest, once that is at least `age`; each file is
    /// named once.
    std::optional<std::string> nextSlowFile(std::chrono::milliseconds age);
    /// Makes every step of the batch that has not started yet end as cancelled and, once its
    /// steps are over, hands back the outcomes not taken yet.
    std::vector<Outcome> cancelAndDrain();

private:
    struct InWork {
        std::string relPath;
        std::chrono::steady_clock::time_point since;
        bool named = false;
    };

    Outcome runOne(EnumeratedFile file);
    /// Moves the record's symbols out into model entries; running out of memory on the way
    /// becomes the outcome's error.
    static void takeSymbols(Outcome& outcome);
    /// Writes the outcome's record on the writer thread, then hands it back.
    void writeThenFinish(Outcome outcome);
    void writeAndFinish(Outcome& outcome);
    void finish(Outcome outcome);

    WorkerPool& pool_;
    AsyncSemaphore& semaphore_;
    const FileStepContext& context_;
    std::mutex mutex_;
    std::condition_variable outcomeAvailable_;
    std::vector<Outcome> finished_;
    std::size_t outstanding_ = 0;
    bool batchCancelled_ = false;
    /// By the order the steps began in.
    std::map<std::uint64_t, InWork> inWork_;
    std::uint64_t nextStep_ = 0;
    /// Bounds the records waiting for the writer, and the memory they hold: a worker that
    /// finds it full waits.
    AsyncSemaphore writeSlots_;
    /// Last, so that it goes first: its thread may still be leaving a job that handed back
    /// the final outcome.
    WorkerPool writer_{1};
};

} // namespace lanternmoth
