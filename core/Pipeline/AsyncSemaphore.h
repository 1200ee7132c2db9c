#pragma once
// A counting semaphore whose waiters are served first in, first out. A permit given back while
// someone waits goes straight to the oldest waiter and never passes through the free count.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

namespace lanternmoth {

class AsyncSemaphore {
public:
    explicit AsyncSemaphore(std::int64_t value);
    AsyncSemaphore(const AsyncSemaphore&) = delete;
    AsyncSemaphore& operator=(const AsyncSemaphore&) = delete;

    /// Blocks until the caller holds one permit.
    void wait();
    /// Gives one permit back.
    void signal();

    /// The free permits right now (for tests and diagnostics).
    std::int64_t permits() const;
    /// The callers queued in wait() right now (for tests and diagnostics).
    std::size_t waiting() const;

private:
    struct Waiter {
        std::condition_variable wake;
        bool granted = false;
    };

    mutable std::mutex mutex_;
    std::int64_t permits_;
    std::deque<Waiter*> waiters_;
};

} // namespace lanternmoth
