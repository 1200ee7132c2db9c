#pragma once
// The rule for requests that run in the background and end in a change of the store: the last
// request of a kind stands, whichever job finishes first.

#include <cstdint>

namespace lanternmoth {

/// Numbers the requests of one kind on the thread that makes them and applies their results:
/// a result is applied only while its request is still the newest of its kind.
class RequestTickets {
public:
    std::uint64_t issue() { return ++newest_; }
    bool isNewest(std::uint64_t ticket) const { return ticket == newest_; }

private:
    std::uint64_t newest_ = 0;
};

} // namespace lanternmoth
