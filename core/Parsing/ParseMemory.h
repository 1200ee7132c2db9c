#pragma once
// What the tree-sitter runtime allocates for one file, counted on the thread that parses and
// analyses it, so that a file whose syntax tree would outgrow the memory a scan may use is
// stopped before the allocations fail: the runtime cannot recover from a failed allocation
// and would end the whole process. Should the allocator fail all the same (a process whose
// address space is capped runs out long before the machine does), the runtime is served from
// a reserve set aside for it, and the account tells its work to stop.

#include <cstdint>

namespace lanternmoth::ts {

/// While it lives, the runtime's allocations on this thread count against `limit` bytes (what
/// the allocator really hands out, not just what was asked for). An account made while another
/// lives on the thread takes over until it goes.
class ParseMemoryAccount {
public:
    explicit ParseMemoryAccount(std::uint64_t limit);
    ~ParseMemoryAccount();
    ParseMemoryAccount(const ParseMemoryAccount&) = delete;
    ParseMemoryAccount& operator=(const ParseMemoryAccount&) = delete;

    /// True once the bytes in use passed the limit, or the allocator failed; the work should
    /// stop then.
    bool exceeded() const { return exceeded_; }
    /// True once the allocator failed, whatever the limit.
    bool ranOutOfMemory() const { return ranOutOfMemory_; }
    /// The most bytes in use at once so far.
    std::uint64_t peak() const { return peak_ > 0 ? static_cast<std::uint64_t>(peak_) : 0; }
    std::uint64_t limit() const { return static_cast<std::uint64_t>(limit_); }

private:
    friend struct CountingAllocator;
    void charge(std::int64_t bytes);
    void noteRanOut();

    std::int64_t limit_;
    std::int64_t inUse_ = 0;
    std::int64_t peak_ = 0;
    bool exceeded_ = false;
    bool ranOutOfMemory_ = false;
    ParseMemoryAccount* outer_;
};

} // namespace lanternmoth::ts
