#pragma once
// Holds background jobs at their start, so that a test decides which of two requests finishes
// first without timing anything.

#include "support/BackgroundJobs.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace lanternmoth::testing {

class HeldJobs {
public:
    explicit HeldJobs(BackgroundJobs& jobs) : jobs_(jobs), state_(std::make_shared<State>()) {
        jobs_.setGate([state = state_] { state->arrive(); });
    }
    ~HeldJobs() {
        release();
        jobs_.setGate(nullptr);
    }
    HeldJobs(const HeldJobs&) = delete;
    HeldJobs& operator=(const HeldJobs&) = delete;

    /// The next `count` jobs to start wait until `release`; the ones after them run.
    void holdNext(int count = 1) {
        std::lock_guard lock(state_->mutex);
        state_->toHold += count;
        state_->open = false;
    }
    /// Lets every held job run.
    void release() {
        std::lock_guard lock(state_->mutex);
        state_->open = true;
        state_->changed.notify_all();
    }
    /// Waits on this thread, without running the event loop, until `count` jobs are held.
    bool waitUntilHeld(int count) {
        std::unique_lock lock(state_->mutex);
        return state_->changed.wait_for(lock, std::chrono::seconds(30), [&] { return state_->held >= count; });
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        int toHold = 0;
        int held = 0;
        bool open = true;

        void arrive() {
            std::unique_lock lock(mutex);
            if (toHold == 0)
                return;
            --toHold;
            ++held;
            changed.notify_all();
            changed.wait(lock, [this] { return open; });
            --held;
        }
    };

    BackgroundJobs& jobs_;
    std::shared_ptr<State> state_;
};

} // namespace lanternmoth::testing
