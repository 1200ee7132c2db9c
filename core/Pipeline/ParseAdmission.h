#pragma once
// Lets files into parsing while their expected memory fits the scan's budget together: a few
// large dense files (minified bundles) would otherwise be parsed at once and need several
// times what one of them needs. First come, first served, so a large file is not passed over
// for ever by small ones.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace lanternmoth {

class ParseAdmission {
public:
    /// About what a dense minified bundle's syntax tree and text take per source byte; most
    /// sources need far less, so files rarely outgrow their share.
    static constexpr std::uint64_t kExpectedBytesPerSourceByte = 100;

    explicit ParseAdmission(std::uint64_t budget);
    ParseAdmission(const ParseAdmission&) = delete;
    ParseAdmission& operator=(const ParseAdmission&) = delete;

    /// Holds a file's share of the budget until it goes.
    class Ticket {
    public:
        /// A ticket of no admission: nothing bounds the file.
        Ticket() = default;
        Ticket(Ticket&& other) noexcept;
        Ticket& operator=(Ticket&&) = delete;
        ~Ticket();

        /// The most the file's parse may take: the budget, or less when the address space
        /// left has shrunk below twice the budget since the scan began.
        std::uint64_t limit() const { return limit_; }

    private:
        friend class ParseAdmission;
        Ticket(ParseAdmission* admission, std::uint64_t share, std::uint64_t limit)
            : admission_(admission), share_(share), limit_(limit) {}
        ParseAdmission* admission_ = nullptr;
        std::uint64_t share_ = 0;
        std::uint64_t limit_ = UINT64_MAX;
    };

    /// Waits until the file's expected need fits beside the files in work, or none is in work:
    /// a file expected to need more than the whole budget is parsed alone.
    Ticket admit(std::uint64_t sourceBytes);

private:
    void release(std::uint64_t share);

    const std::uint64_t budget_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t held_ = 0;
    std::uint64_t holders_ = 0;
    std::uint64_t nextArrival_ = 0;
    std::uint64_t nextAdmitted_ = 0;
};

} // namespace lanternmoth
