#include "Pipeline/SerialJobs.h"

#include <utility>

namespace lanternmoth {

SerialJobs::~SerialJobs() {
    std::unique_lock lock(mutex_);
    waitUntilIdle(lock);
}

void SerialJobs::post(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(job));
    if (!draining_) {
        try {
            pool_.post([this] { drain(); });
        } catch (...) {
            // Not posted, then: nothing would ever run it, nor end a wait for it.
            queue_.pop_back();
            throw;
        }
        draining_ = true;
    }
}

void SerialJobs::wait() {
    std::unique_lock lock(mutex_);
    waitUntilIdle(lock);
    if (failure_)
        std::rethrow_exception(std::exchange(failure_, nullptr));
}

void SerialJobs::waitUntilIdle(std::unique_lock<std::mutex>& lock) {
    idle_.wait(lock, [&] { return !draining_; });
}

void SerialJobs::drain() {
    std::unique_lock lock(mutex_);
    while (!queue_.empty()) {
        std::exception_ptr failure;
        {
            std::function<void()> job = std::move(queue_.front());
            queue_.pop_front();
            const bool skip = failure_ != nullptr;
            lock.unlock();
            if (!skip) {
                try {
                    job();
                } catch (...) {
                    failure = std::current_exception();
                }
            }
        } // the job and what it holds go before the lock is taken again
        lock.lock();
        if (failure && !failure_)
            failure_ = failure;
    }
    // Notified under the lock: a waiter may destroy this object as soon as it sees it idle.
    draining_ = false;
    idle_.notify_all();
}

} // namespace lanternmoth
