#include "support/BackgroundJobs.h"

namespace lanternmoth {

BackgroundJobs::~BackgroundJobs() {
    std::list<Job> jobs;
    {
        std::lock_guard lock(mutex_);
        jobs.swap(jobs_);
    }
    for (Job& job : jobs)
        job.thread.join();
}

void BackgroundJobs::start(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    reapFinished();
    Job& slot = jobs_.emplace_back();
    slot.thread = std::thread([this, &slot, job = std::move(job)] {
        job();
        std::lock_guard lock(mutex_);
        slot.finished = true;
    });
}

void BackgroundJobs::reapFinished() {
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        if (it->finished) {
            it->thread.join();
            it = jobs_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace lanternmoth
