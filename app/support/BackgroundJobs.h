#pragma once
// The threads the application runs its background work on (scans, baseline decoding, exports,
// the symbol list's filtering, clearing the cache). A job is never joined on the GUI thread
// while it runs, except when the owner goes: then every job is asked to stop (by its own flags)
// and joined.

#include <cstddef>
#include <deque>
#include <functional>
#include <limits>
#include <list>
#include <mutex>
#include <thread>

namespace lanternmoth {

class BackgroundJobs {
public:
    static constexpr std::size_t unlimited = std::numeric_limits<std::size_t>::max();

    /// At most `threads` jobs run at once; the others wait for a free thread, first in, first out.
    explicit BackgroundJobs(std::size_t threads = unlimited) : limit_(threads) {}
    BackgroundJobs(const BackgroundJobs&) = delete;
    BackgroundJobs& operator=(const BackgroundJobs&) = delete;
    /// Drops the jobs still waiting and joins every job still running.
    ~BackgroundJobs();

    /// Runs `job` on a thread of its own, or queues it while `threads` jobs run; finished
    /// threads are reaped on the way.
    void start(std::function<void()> job);
    /// Runs `gate` on a job's thread before each job from now on: a test holds jobs in it, to
    /// finish them in the order it wants. None by default.
    void setGate(std::function<void()> gate);

private:
    struct Worker {
        std::thread thread;
        bool finished = false;
    };
    /// Runs `job`, then the waiting jobs, until none waits.
    void work(Worker& worker, std::function<void()> job);
    /// Joins the threads that have finished; returns how many still run.
    std::size_t reapFinished();

    const std::size_t limit_;
    std::mutex mutex_;
    std::function<void()> gate_;
    std::deque<std::function<void()>> waiting_;
    std::list<Worker> workers_;
};

} // namespace lanternmoth
