#pragma once
// The rule for requests that run in the background and end in a change on the GUI thread: the
// last request of a kind stands, whichever job finishes first.

#include <atomic>
#include <cstdint>

namespace lanternmoth {

/// Numbers the requests of one kind on the thread that makes them and applies their results:
/// a result is applied only while its request is still the newest of its kind. A job may also
/// ask from its own thread, to give up early on a request that is already stale.
class RequestTickets {
public:
    std::uint64_t issue() { return ++newest_; }
    /// Makes every ticket issued so far stale, as a request without a result would.
    void dropAll() { ++newest_; }
    bool isNewest(std::uint64_t ticket) const { return ticket == newest_; }

private:
    std::atomic<std::uint64_t> newest_{0};
};

} // namespace lanternmoth
