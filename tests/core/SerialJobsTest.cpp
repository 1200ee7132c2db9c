#include "Pipeline/SerialJobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace lanternmoth {
namespace {

using namespace std::chrono_literals;

TEST(SerialJobsTest, JobsRunOneAtATimeInTheOrderPostedBesideThePoolsOtherWork) {
    WorkerPool pool(4);
    std::atomic<int> running = 0;
    std::atomic<bool> overlapped = false;
    std::vector<int> order;
    {
        SerialJobs jobs(pool);
        for (int i = 0; i < 200; ++i) {
            jobs.post([&, i] {
                if (++running > 1)
                    overlapped = true;
                if (i % 50 == 0)
                    std::this_thread::sleep_for(2ms);
                order.push_back(i);
                --running;
            });
            // Other work of the pool goes on meanwhile.
            if (i % 40 == 0)
                pool.runAll(8, [](std::size_t) { std::this_thread::sleep_for(1ms); });
        }
        jobs.wait();
        EXPECT_FALSE(overlapped);
        ASSERT_EQ(order.size(), 200u);
        for (int i = 0; i < 200; ++i)
            EXPECT_EQ(order[i], i);

        // Posting again after a wait starts over.
        jobs.post([&] { order.push_back(200); });
    } // the destructor waits for it
    EXPECT_EQ(order.size(), 201u);
}

TEST(SerialJobsTest, AFailureSkipsTheLaterJobsAndComesOutOfWait) {
    WorkerPool pool(2);
    SerialJobs jobs(pool);
    std::atomic<int> ran = 0;
    jobs.post([&] { ++ran; });
    jobs.post([] { throw std::runtime_error("no room"); });
    jobs.post([&] { ++ran; });
    EXPECT_THROW(
        try { jobs.wait(); } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "no room");
            throw;
        },
        std::runtime_error);
    EXPECT_EQ(ran, 1);
    // The failure is handed out once; the jobs posted after it run again.
    jobs.post([&] { ++ran; });
    jobs.wait();
    EXPECT_EQ(ran, 2);
}

} // namespace
} // namespace lanternmoth
