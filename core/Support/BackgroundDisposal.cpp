/*
 * Runs clean-up callbacks one at a time on a single thread, started by the first call and joined
 * when static objects are destroyed. Callers append to a queue under a mutex and signal the
 * worker.
 */
#include "Support/BackgroundDisposal.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace lanternmoth {

namespace {

class DisposalThread {
public:
    DisposalThread() : thread_([this] { run(); }) {}
    ~DisposalThread() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    void post(std::function<void()> dispose) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(dispose));
        }
        wake_.notify_one();
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            // Waking with an empty queue means stopping; queued work is finished first.
            if (queue_.empty())
                return;
            std::function<void()> next = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            next();
            // Destroys the captured objects while the mutex is free, so a slow destructor does not
            // hold up post().
            next = nullptr;
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    // Declared last: the thread starts in the constructor and uses the members above at once.
    std::thread thread_;
};

} // namespace

void disposeInBackground(std::function<void()> dispose) {
    static DisposalThread disposal;
    disposal.post(std::move(dispose));
}

} // namespace lanternmoth
