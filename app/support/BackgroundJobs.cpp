/*
 * Runs jobs on at most `limit_` threads and queues the rest in order. A worker takes waiting jobs
 * until none are left, then marks itself finished for a later `start` to join; `mutex_` guards the
 * queue, the workers and the gate.
 */
#include "support/BackgroundJobs.h"

namespace lanternmoth {

BackgroundJobs::~BackgroundJobs() {
    std::deque<std::function<void()>> dropped;
    std::list<Worker> workers;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(waiting_);
        workers.swap(workers_);
    }
    // Joined without the mutex, which the workers still need to finish. Jobs not yet begun never
    // run.
    for (Worker& worker : workers)
        worker.thread.join();
}

void BackgroundJobs::start(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    if (reapFinished() >= limit_) {
        waiting_.push_back(std::move(job));
        return;
    }
    Worker& worker = workers_.emplace_back();
    worker.thread = std::thread([this, &worker, job = std::move(job)]() mutable { work(worker, std::move(job)); });
}

void BackgroundJobs::setGate(std::function<void()> gate) {
    std::lock_guard lock(mutex_);
    gate_ = std::move(gate);
}

void BackgroundJobs::work(Worker& worker, std::function<void()> job) {
    for (;;) {
        std::function<void()> gate;
        {
            std::lock_guard lock(mutex_);
            gate = gate_;
        }
        if (gate)
            gate();
        job();
        job = nullptr; // what the job holds goes before the next one starts
        std::lock_guard lock(mutex_);
        // Checked and marked finished under one lock, so `start` never queues a job behind a
        // worker that is about to leave.
        if (waiting_.empty()) {
            worker.finished = true;
            return;
        }
        job = std::move(waiting_.front());
        waiting_.pop_front();
    }
}

// The caller holds `mutex_`. The join is short, as a finished worker has no job left.
std::size_t BackgroundJobs::reapFinished() {
    std::size_t running = 0;
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (it->finished) {
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++running;
            ++it;
        }
    }
    return running;
}

} // namespace lanternmoth
