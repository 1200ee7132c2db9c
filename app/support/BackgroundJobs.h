#pragma once
// Threads started by the store (scans, baseline decoding, exports). A job is never joined on the
// GUI thread while it runs, except when the owner goes: then every job is asked to stop (by its
// own flags) and joined.

#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace lanternmoth {

class BackgroundJobs {
public:
    BackgroundJobs() = default;
    BackgroundJobs(const BackgroundJobs&) = delete;
    BackgroundJobs& operator=(const BackgroundJobs&) = delete;
    /// Joins every job still running.
    ~BackgroundJobs();

    /// Runs `job` on a new thread; finished threads are reaped on the way.
    void start(std::function<void()> job);

private:
    struct Job {
        std::thread thread;
        bool finished = false;
    };
    void reapFinished();

    std::mutex mutex_;
    std::list<Job> jobs_;
};

} // namespace lanternmoth
