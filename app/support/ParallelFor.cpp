/*
 * Threads draw indices from one shared atomic counter until it reaches the count, so a slow piece
 * holds up just the thread working on it.
 */
#include "support/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace lanternmoth {

void parallelFor(std::size_t count, std::size_t threads, const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureMutex;
    auto drain = [&] {
        for (std::size_t i = next++; i < count; i = next++) {
            try {
                work(i);
            } catch (...) {
                std::lock_guard lock(failureMutex);
                if (!failure)
                    failure = std::current_exception();
                // Moving the counter to the end makes later draws stop their loops; calls already
                // running still finish.
                next = count;
            }
        }
    };
    {
        std::vector<std::jthread> helpers;
        // With 8 threads allowed and 3 indices this gives 3: two helpers and the caller.
        const std::size_t used = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(count, 1));
        for (std::size_t t = 1; t < used; ++t)
            helpers.emplace_back(drain);
        drain();
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace lanternmoth
