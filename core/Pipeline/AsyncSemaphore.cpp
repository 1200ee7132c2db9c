#include "Pipeline/AsyncSemaphore.h"

namespace lanternmoth {

AsyncSemaphore::AsyncSemaphore(std::int64_t value) : permits_(value) {}

void AsyncSemaphore::wait() {
    std::unique_lock lock(mutex_);
    if (permits_ > 0) {
        --permits_;
        return;
    }
    Waiter self;
    waiters_.push_back(&self);
    self.wake.wait(lock, [&self] { return self.granted; });
}

void AsyncSemaphore::signal() {
    std::lock_guard lock(mutex_);
    if (waiters_.empty()) {
        ++permits_;
        return;
    }
    Waiter* oldest = waiters_.front();
    waiters_.pop_front();
    oldest->granted = true;
    // Notify while still holding the lock: the waiter lives on its own stack and may return
    // (destroying its condition variable) as soon as it can observe `granted`.
    oldest->wake.notify_one();
}

std::int64_t AsyncSemaphore::permits() const {
    std::lock_guard lock(mutex_);
    return permits_;
}

std::size_t AsyncSemaphore::waiting() const {
    std::lock_guard lock(mutex_);
    return waiters_.size();
}

} // namespace lanternmoth
