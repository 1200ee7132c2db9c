#pragma once
// A fixed set of threads that run posted jobs first in, first out.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lanternmoth {

class WorkerPool {
public:
    explicit WorkerPool(std::size_t threads);
    /// Waits for the job each thread is running; jobs still queued are dropped, so owners wait
    /// for their own jobs before the pool goes.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    /// Jobs must not throw.
    void post(std::function<void()> job);
    /// Runs task(0) to task(count - 1) on the pool's threads and waits for them all; then
    /// rethrows the first exception a task threw. Not for the pool's own jobs, which would wait
    /// for themselves.
    void runAll(std::size_t count, const std::function<void(std::size_t)>& task);
    std::size_t size() const { return threads_.size(); }

private:
    void workerLoop(std::stop_token stop);

    std::mutex mutex_;
    std::condition_variable_any jobAvailable_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::jthread> threads_;
};

} // namespace lanternmoth
