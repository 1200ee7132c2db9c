#include "Pipeline/WorkerPool.h"

#include <exception>
#include <latch>

namespace lanternmoth {

WorkerPool::WorkerPool(std::size_t threads) {
    threads_.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i)
        threads_.emplace_back([this](std::stop_token stop) { workerLoop(stop); });
}

WorkerPool::~WorkerPool() {
    for (auto& thread : threads_)
        thread.request_stop();
    threads_.clear(); // joins; request_stop wakes the waiting threads
}

void WorkerPool::post(std::function<void()> job) {
    // Notified under the lock: once the job is taken it may be what lets its owner destroy
    // this pool (the last outcome of a batch, handed back), so nothing may touch the condition
    // variable after the lock is let go.
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    jobAvailable_.notify_one();
}

void WorkerPool::runAll(std::size_t count, const std::function<void(std::size_t)>& task) {
    std::latch done(static_cast<std::ptrdiff_t>(count));
    std::mutex failureMutex;
    std::exception_ptr failure;
    std::size_t posted = 0;
    try {
        for (; posted < count; ++posted)
            post([&, i = posted] {
                try {
                    task(i);
                } catch (...) {
                    std::lock_guard lock(failureMutex);
                    if (!failure)
                        failure = std::current_exception();
                }
                done.count_down();
            });
    } catch (...) {
        // The tasks posted so far use what lives here, so they are waited for.
        done.count_down(static_cast<std::ptrdiff_t>(count - posted));
        done.wait();
        throw;
    }
    done.wait();
    if (failure)
        std::rethrow_exception(failure);
}

void WorkerPool::workerLoop(std::stop_token stop) {
    while (true) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            if (!jobAvailable_.wait(lock, stop, [&] { return !jobs_.empty(); }))
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

} // namespace lanternmoth
