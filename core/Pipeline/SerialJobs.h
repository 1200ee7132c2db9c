#pragma once
// Jobs run on a worker pool one at a time, in the order they were posted, without holding a
// thread of the pool while there is nothing to run: for work that must not overlap with itself.

#include "Pipeline/WorkerPool.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>

namespace lanternmoth {

class SerialJobs {
public:
    /// The pool must outlive this object.
    explicit SerialJobs(WorkerPool& pool) : pool_(pool) {}
    /// Waits for the jobs posted, dropping what they threw.
    ~SerialJobs();
    SerialJobs(const SerialJobs&) = delete;
    SerialJobs& operator=(const SerialJobs&) = delete;

    /// Once a job has thrown, the later ones are skipped.
    void post(std::function<void()> job);
    /// Returns once every posted job has run or been skipped; then rethrows the first exception
    /// one threw.
    void wait();

private:
    void drain();
    void waitUntilIdle(std::unique_lock<std::mutex>& lock);

    WorkerPool& pool_;
    std::mutex mutex_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> queue_;
    /// Whether a job of the pool is taking the queue's jobs.
    bool draining_ = false;
    std::exception_ptr failure_;
};

} // namespace lanternmoth
