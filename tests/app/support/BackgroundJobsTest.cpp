/*
 * Checks background work under load and at shutdown, using atomics and a mutex to record what
 * worker threads did. The job tests start lambdas on a runner with one thread and read the
 * recorded order or flags afterwards. The loop test calls parallelFor directly with several thread
 * counts and reads its counters once the call has returned or thrown.
 */
#include "support/BackgroundJobs.h"
#include "support/ParallelFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace lanternmoth {
namespace {

using namespace std::chrono_literals;

TEST(BackgroundJobs, WithOneThreadTheJobsRunOneAtATimeInTheOrderStarted) {
    constexpr int count = 20;
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> running{0}, mostRunning{0};
    BackgroundJobs jobs(1);
    for (int i = 0; i < count; ++i)
        jobs.start([&, i] {
            const int now = ++running;
            mostRunning = std::max(mostRunning.load(), now);
            std::this_thread::sleep_for(1ms);
            --running;
            std::lock_guard lock(mutex);
            order.push_back(i);
        });
    // The deadline turns a lost job into a failed size check below instead of an endless loop.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    for (;;) {
        {
            std::lock_guard lock(mutex);
            if (order.size() == count || std::chrono::steady_clock::now() > deadline)
                break;
        }
        std::this_thread::sleep_for(1ms);
    }
    // Needed even after the wait: if the deadline ended it, jobs may still be appending to order.
    std::lock_guard lock(mutex);
    ASSERT_EQ(order.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(mostRunning, 1);
}

TEST(BackgroundJobs, GoingAwayJoinsTheRunningJobAndDropsTheWaitingOnes) {
    std::atomic<bool> release{false}, firstEnded{false}, secondRan{false};
    {
        // Lets the first job end only well after the runner, which goes first, has begun to go.
        std::jthread releaser([&] {
            std::this_thread::sleep_for(200ms);
            release = true;
        });
        // Declared after releaser, so it is destroyed first, while the first job still spins. In
        // the opposite order the releaser would be joined first, and the second job could start
        // before the runner goes away.
        BackgroundJobs jobs(1);
        jobs.start([&] {
            while (!release)
                std::this_thread::sleep_for(1ms);
            firstEnded = true;
        });
        jobs.start([&] { secondRan = true; });
    }
    EXPECT_TRUE(firstEnded);
    EXPECT_FALSE(secondRan);
}

TEST(ParallelFor, CallsEveryIndexOnceAndRethrowsTheFirstFailure) {
    // Zero threads must still do all the work, and 64 must not call an index twice.
    for (const std::size_t threads : {0, 1, 4, 64}) {
        std::vector<std::atomic<int>> calls(1000);
        parallelFor(calls.size(), threads, [&](std::size_t i) { ++calls[i]; });
        for (std::size_t i = 0; i < calls.size(); ++i)
            ASSERT_EQ(calls[i], 1) << "index " << i << " on " << threads << " threads";
    }
    int none = 0;
    parallelFor(0, 4, [&](std::size_t) { ++none; });
    EXPECT_EQ(none, 0);

    for (const std::size_t threads : {1, 4}) {
        std::atomic<int> done{0};
        EXPECT_THROW(parallelFor(1000, threads,
                                 [&](std::size_t i) {
                                     if (i == 10)
                                         throw std::runtime_error("band failed");
                                     ++done;
                                 }),
                     std::runtime_error);
        // On one thread indices 0 to 9 finish and 10 throws, so done is 10. With four threads,
        // others may finish more indices before the failure is noticed, so no count is checked.
        if (threads == 1) {
            EXPECT_EQ(done, 10) << "the indices after a failure are skipped";
        }
    }
}

} // namespace
} // namespace lanternmoth
