#include "Pipeline/BatchRunner.h"

#include "SymbolScanner.h"

#include <iterator>
#include <memory>
#include <new>
#include <utility>

namespace lanternmoth {

namespace {

constexpr std::int64_t kQueuedWrites = 64;

/// Later declarations of one id win, as they would merged one by one.
SymbolMap modelEntries(std::vector<Symbol>& symbols) {
    SymbolMap entries;
    entries.reserve(symbols.size());
    for (Symbol& symbol : symbols) {
        std::string id = symbol.id;
        entries.insert_or_assign(std::move(id), Symbol{std::move(symbol.id), symbol.kind, symbol.range, {}, {}});
    }
    symbols.clear();
    return entries;
}

/// Linking reads a stored record's call sites and imports back, so they need not wait in memory.
void dropWhatLinkingRereads(FileStepResult& result) {
    if (result.record && result.stored) {
        result.record->calls = {};
        result.record->imports = {};
    }
}

} // namespace

BatchRunner::BatchRunner(WorkerPool& pool, AsyncSemaphore& semaphore, const FileStepContext& context)
    : pool_(pool), semaphore_(semaphore), context_(context), writeSlots_(kQueuedWrites) {}

BatchRunner::~BatchRunner() { cancelAndDrain(); }

void BatchRunner::start(std::vector<EnumeratedFile>&& files) {
    {
        std::lock_guard lock(mutex_);
        batchCancelled_ = false;
        // Room for every outcome up front: handing one back on a worker or the writer then
        // never allocates, so running out of memory there cannot lose it.
        finished_.reserve(outstanding_ + files.size());
    }
    for (auto& file : files) {
        std::function<void()> job = [this, file = std::move(file)]() mutable {
            Outcome outcome = runOne(std::move(file));
            if (outcome.result.unwritten) {
                writeThenFinish(std::move(outcome));
            } else {
                takeSymbols(outcome);
                finish(std::move(outcome));
            }
        };
        {
            std::lock_guard lock(mutex_);
            ++outstanding_;
        }
        try {
            pool_.post(std::move(job));
        } catch (...) {
            std::lock_guard lock(mutex_);
            --outstanding_;
            throw;
        }
    }
}

void BatchRunner::writeThenFinish(Outcome outcome) {
    writeSlots_.wait();
    std::shared_ptr<Outcome> held;
    try {
        held = std::make_shared<Outcome>(std::move(outcome));
        writer_.post([this, held] { writeAndFinish(*held); });
        return;
    } catch (const std::bad_alloc&) {
    }
    // No memory to hand the record to the writer: it is written here.
    writeAndFinish(held ? *held : outcome);
}

void BatchRunner::writeAndFinish(Outcome& outcome) {
    writeRecord(outcome.result, context_);
    takeSymbols(outcome);
    dropWhatLinkingRereads(outcome.result);
    writeSlots_.signal();
    finish(std::move(outcome));
}

void BatchRunner::finish(Outcome outcome) {
    // Notified under the lock: once the last outcome is in, the scanning thread may return from
    // cancelAndDrain() and destroy this runner, its condition variable included, so nothing may
    // touch either after the lock is let go. start() made room for the outcome.
    std::lock_guard lock(mutex_);
    finished_.push_back(std::move(outcome));
    outcomeAvailable_.notify_all();
}

std::vector<BatchRunner::Outcome> BatchRunner::takeFinished(std::chrono::milliseconds wait) {
    std::vector<Outcome> taken;
    std::unique_lock lock(mutex_);
    if (!outcomeAvailable_.wait_for(lock, wait, [&] { return !finished_.empty(); }))
        return taken;
    // Moved out rather than swapped, so that the room start() made stays.
    taken.reserve(finished_.size());
    std::move(finished_.begin(), finished_.end(), std::back_inserter(taken));
    finished_.clear();
    outstanding_ -= taken.size();
    return taken;
}

std::optional<std::string> BatchRunner::nextSlowFile(std::chrono::milliseconds age) {
    std::lock_guard lock(mutex_);
    const auto startedBefore = std::chrono::steady_clock::now() - age;
    for (auto& [step, work] : inWork_) {
        if (work.since > startedBefore)
            break;
        if (work.named)
            continue;
        work.named = true;
        return work.relPath;
    }
    return std::nullopt;
}

std::vector<BatchRunner::Outcome> BatchRunner::cancelAndDrain() {
    std::unique_lock lock(mutex_);
    batchCancelled_ = true;
    outcomeAvailable_.wait(lock, [&] { return outstanding_ == finished_.size(); });
    outstanding_ = 0;
    return std::exchange(finished_, {});
}

void BatchRunner::takeSymbols(Outcome& outcome) {
    try {
        if (auto& record = outcome.result.record)
            outcome.symbols = modelEntries(record->symbols);
    } catch (...) {
        outcome.error = std::current_exception();
    }
}

BatchRunner::Outcome BatchRunner::runOne(EnumeratedFile file) {
    Outcome outcome{std::move(file), {}, {}, nullptr};
    semaphore_.wait();
    std::uint64_t step = 0;
    try {
        bool cancelled;
        {
            std::lock_guard lock(mutex_);
            cancelled = batchCancelled_;
            step = nextStep_++;
            inWork_.emplace(step, InWork{outcome.file.relPath, std::chrono::steady_clock::now()});
        }
        if (cancelled)
            throw SymbolScannerError::cancelled();
        outcome.result = analyseForCache(outcome.file, context_);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    {
        std::lock_guard lock(mutex_);
        inWork_.erase(step);
    }
    semaphore_.signal();
    return outcome;
}

} // namespace lanternmoth
