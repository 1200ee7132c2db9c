/*
 * Makes callers queue for shares of a byte budget: admit() waits for its turn and for room, then
 * books the share in a ticket, whose destructor gives it back and wakes those waiting.
 */
#include "Pipeline/ParseAdmission.h"

#include "Support/MemoryBudget.h"

#include <algorithm>

namespace lanternmoth {

ParseAdmission::ParseAdmission(std::uint64_t budget) : budget_(budget) {}

ParseAdmission::Ticket::Ticket(Ticket&& other) noexcept
    : admission_(other.admission_), share_(other.share_), limit_(other.limit_) {
    other.admission_ = nullptr;
}

ParseAdmission::Ticket::~Ticket() {
    if (admission_)
        admission_->release(share_);
}

ParseAdmission::Ticket ParseAdmission::admit(std::uint64_t sourceBytes) {
    // Dividing first keeps the product from overflowing. With a budget of 1000, 11 source bytes
    // exceed 1000 / 100 and get the whole 1000.
    const std::uint64_t need =
        sourceBytes > budget_ / kExpectedBytesPerSourceByte ? budget_ : sourceBytes * kExpectedBytesPerSourceByte;
    std::unique_lock lock(mutex_);
    const std::uint64_t arrival = nextArrival_++;
    // No share exceeds the budget, so `held_` never does either and the subtraction cannot wrap.
    changed_.wait(lock, [&] { return arrival == nextAdmitted_ && (holders_ == 0 || need <= budget_ - held_); });
    ++nextAdmitted_;
    held_ += need;
    ++holders_;
    // The next in line may fit too.
    changed_.notify_all();
    lock.unlock();
    std::uint64_t limit = budget_;
    if (std::optional<std::uint64_t> left = addressSpaceLeft())
        limit = std::min(limit, *left / 2);
    return Ticket(this, need, limit);
}

void ParseAdmission::release(std::uint64_t share) {
    std::lock_guard lock(mutex_);
    held_ -= share;
    --holders_;
    changed_.notify_all();
}

} // namespace lanternmoth
