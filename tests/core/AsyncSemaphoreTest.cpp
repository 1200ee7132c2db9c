/*
 * Checks a counting semaphore by its count of free permits and its count of queued waiters: direct
 * handover, arrival order and the limit on holders. Threads block in wait() while the test polls
 * the counts through eventually(), which turns a missing change into a failure. Each test ends
 * with the count back at its starting value.
 */
#include "Pipeline/AsyncSemaphore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lanternmoth {
namespace {

using namespace std::chrono_literals;

/// Spins until `condition` holds; gives up after a long grace period so that a fault shows
/// as a failure instead of a hung test run.
bool eventually(const std::function<bool()>& condition) {
    const auto giveUp = std::chrono::steady_clock::now() + 20s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::yield();
    }
    return true;
}

/// A thread that takes a permit, reports that it holds it, and gives it back when told to.
class PermitHolder {
public:
    // The thread starts inside the constructor and uses both flags, so they are declared before
    // thread_ and are ready when it runs.
    explicit PermitHolder(AsyncSemaphore& semaphore)
        : thread_([this, &semaphore] {
              semaphore.wait();
              holds_ = true;
              while (!release_) std::this_thread::yield();
              semaphore.signal();
          }) {}
    // A thread holding the permit spins until it is released, so a join without the release would
    // never return.
    ~PermitHolder() {
        release();
        thread_.join();
    }

    bool holds() const { return holds_; }
    void release() { release_ = true; }

private:
    std::atomic<bool> holds_{false};
    std::atomic<bool> release_{false};
    std::thread thread_;
};

TEST(AsyncSemaphoreTest, OnePermitIsHandedFromWaiterToWaiterWithoutPassingThroughTheCount) {
    AsyncSemaphore semaphore(1);
    semaphore.wait(); // A
    EXPECT_EQ(semaphore.permits(), 0);

    PermitHolder b(semaphore);
    // Waiting until b is queued before c starts fixes their order, so the first signal must go to
    // b.
    ASSERT_TRUE(eventually([&] { return semaphore.waiting() == 1; }));
    PermitHolder c(semaphore);
    ASSERT_TRUE(eventually([&] { return semaphore.waiting() == 2; }));
    EXPECT_FALSE(b.holds());
    EXPECT_FALSE(c.holds());

    semaphore.signal(); // A leaves; the permit is B's before signal() returns
    EXPECT_EQ(semaphore.permits(), 0);
    ASSERT_TRUE(eventually([&] { return b.holds(); }));
    EXPECT_EQ(semaphore.permits(), 0);
    EXPECT_EQ(semaphore.waiting(), 1u);
    EXPECT_FALSE(c.holds());

    b.release();
    ASSERT_TRUE(eventually([&] { return c.holds(); }));
    EXPECT_EQ(semaphore.permits(), 0);
    EXPECT_EQ(semaphore.waiting(), 0u);

    c.release();
    // c gives the permit back on its own thread after seeing the flag, so the count is polled.
    // With nobody queued it rises to 1.
    ASSERT_TRUE(eventually([&] { return semaphore.permits() == 1; }));
}

TEST(AsyncSemaphoreTest, QueuedWaitersProceedInArrivalOrderAndALateArrivalComesLast) {
    constexpr int kWaiters = 16;
    AsyncSemaphore semaphore(1);
    semaphore.wait();

    std::mutex logMutex;
    std::vector<int> order;
    std::vector<std::thread> threads;
    for (int i = 0; i < kWaiters; ++i) {
        threads.emplace_back([&, i] {
            semaphore.wait();
            {
                std::lock_guard lock(logMutex);
                order.push_back(i);
            }
            semaphore.signal();
        });
        // The next thread starts only once this one is queued, so the index a thread logs is also
        // its place in the queue.
        ASSERT_TRUE(eventually([&] { return semaphore.waiting() == static_cast<std::size_t>(i + 1); }));
    }

    // Giving the permit back and asking again at once must not win it back ahead of the queue.
    semaphore.signal();
    // This wait joins behind the sixteen queued threads, so when it returns each of them has
    // logged its index. Had it overtaken them, the log would be shorter than 16.
    semaphore.wait();
    {
        std::lock_guard lock(logMutex);
        EXPECT_EQ(order.size(), static_cast<std::size_t>(kWaiters));
    }
    semaphore.signal();
    for (auto& thread : threads) thread.join();

    std::vector<int> expected(kWaiters);
    for (int i = 0; i < kWaiters; ++i) expected[i] = i;
    EXPECT_EQ(order, expected);
    EXPECT_EQ(semaphore.permits(), 1);
}

TEST(AsyncSemaphoreTest, FourPermitsBoundTenWorkersAndAllFinish) {
    AsyncSemaphore semaphore(4);
    std::atomic<int> inside{0};
    std::atomic<int> mostInside{0};
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 10; ++i) {
        workers.emplace_back([&] {
            for (int round = 0; round < 20; ++round) {
                semaphore.wait();
                int now = ++inside;
                int seen = mostInside.load();
                // Raises the maximum without a lock: a failed exchange reloads seen, and the loop
                // ends once seen is at least now. With now 3 and seen 2, another thread storing 4
                // first ends the loop without a write.
                while (now > seen && !mostInside.compare_exchange_weak(seen, now)) {}
                // Holding the permit for a while makes the workers overlap, so a fifth one let in
                // would be likely to show.
                std::this_thread::sleep_for(100us);
                --inside;
                semaphore.signal();
            }
            ++finished;
        });
    }
    for (auto& worker : workers) worker.join();

    EXPECT_LE(mostInside.load(), 4);
    EXPECT_EQ(finished.load(), 10);
    EXPECT_EQ(semaphore.permits(), 4);
}

} // namespace
} // namespace lanternmoth
