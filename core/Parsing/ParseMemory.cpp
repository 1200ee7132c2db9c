#include "Parsing/ParseMemory.h"

#include <tree_sitter/api.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <malloc.h>
#include <mutex>

namespace lanternmoth::ts {

namespace {

thread_local ParseMemoryAccount* currentAccount = nullptr;

/// Memory set aside for the runtime's allocations once the allocator has none left, so that
/// the work that met the failure can go on to its next check and stop there. Its blocks carry
/// their size in front; the space is taken from the start again once every block is back.
class Reserve {
public:
    /// Nothing when the block does not fit in what is left.
    void* take(std::size_t size) {
        const std::size_t rounded = (size + kHeader - 1) / kHeader * kHeader;
        std::lock_guard lock(mutex_);
        if (rounded > kBytes - kHeader || used_ + kHeader + rounded > kBytes)
            return nullptr;
        unsigned char* header = space_ + used_;
        std::memcpy(header, &size, sizeof size);
        used_ += kHeader + rounded;
        ++blocks_;
        return header + kHeader;
    }

    bool holds(const void* block) const {
        const std::less_equal<const void*> notAfter;
        return notAfter(space_, block) && !notAfter(space_ + kBytes, block);
    }

    std::size_t sizeOf(const void* block) const {
        std::size_t size = 0;
        std::memcpy(&size, static_cast<const unsigned char*>(block) - kHeader, sizeof size);
        return size;
    }

    void giveBack() {
        std::lock_guard lock(mutex_);
        if (--blocks_ == 0)
            used_ = 0;
    }

private:
    static constexpr std::size_t kBytes = std::size_t(8) << 20;
    static constexpr std::size_t kHeader = alignof(std::max_align_t);

    alignas(std::max_align_t) unsigned char space_[kBytes];
    std::mutex mutex_;
    std::size_t used_ = 0;
    std::size_t blocks_ = 0;
};

// Untouched until the allocator fails, so it costs address space only.
Reserve reserve;

std::int64_t usableSize(void* block) {
    if (!block)
        return 0;
    if (reserve.holds(block))
        return static_cast<std::int64_t>(reserve.sizeOf(block));
    return static_cast<std::int64_t>(malloc_usable_size(block));
}

/// The runtime has no way back from a failed allocation; this is reached only when the
/// reserve is spent too.
[[noreturn]] void outOfMemory(std::size_t size) {
    std::fprintf(stderr, "lanternmoth: the parser could not allocate %zu bytes\n", size);
    std::abort();
}

} // namespace

struct CountingAllocator {
    /// A block from the reserve, for an allocation the allocator failed.
    static void* fromReserve(std::size_t size) {
        void* block = reserve.take(size);
        if (!block)
            outOfMemory(size);
        if (currentAccount)
            currentAccount->noteRanOut();
        return block;
    }

    static void* allocate(std::size_t size) {
        void* block = std::malloc(size);
        if (!block && size > 0)
            block = fromReserve(size);
        if (currentAccount)
            currentAccount->charge(usableSize(block));
        return block;
    }

    static void* allocateZeroed(std::size_t count, std::size_t size) {
        void* block = std::calloc(count, size);
        if (!block && count > 0 && size > 0) {
            if (size > std::numeric_limits<std::size_t>::max() / count)
                outOfMemory(std::numeric_limits<std::size_t>::max());
            block = fromReserve(count * size);
            std::memset(block, 0, count * size);
        }
        if (currentAccount)
            currentAccount->charge(usableSize(block));
        return block;
    }

    static void* reallocate(void* block, std::size_t size) {
        const std::int64_t before = currentAccount ? usableSize(block) : 0;
        void* moved = nullptr;
        if (block && reserve.holds(block)) {
            // A block from the reserve goes back to the allocator when it can take it.
            moved = std::malloc(size);
            if (!moved)
                moved = fromReserve(size);
            std::memcpy(moved, block, std::min(reserve.sizeOf(block), size));
            reserve.giveBack();
        } else {
            moved = std::realloc(block, size);
            if (!moved && size > 0) {
                // The block is still there when the allocator cannot move it.
                moved = fromReserve(size);
                std::memcpy(moved, block, std::min(malloc_usable_size(block), size));
                std::free(block);
            }
        }
        if (currentAccount)
            currentAccount->charge(usableSize(moved) - before);
        return moved;
    }

    static void release(void* block) {
        if (currentAccount)
            currentAccount->charge(-usableSize(block));
        if (block && reserve.holds(block))
            reserve.giveBack();
        else
            std::free(block);
    }
};

namespace {

/// Installed before main, while no thread can be inside the runtime.
const bool countingAllocatorInstalled = [] {
    ts_set_allocator(CountingAllocator::allocate, CountingAllocator::allocateZeroed, CountingAllocator::reallocate,
                     CountingAllocator::release);
    return true;
}();

} // namespace

void ParseMemoryAccount::noteRanOut() { exceeded_ = ranOutOfMemory_ = true; }

void ParseMemoryAccount::charge(std::int64_t bytes) {
    inUse_ += bytes;
    peak_ = std::max(peak_, inUse_);
    if (inUse_ > limit_)
        exceeded_ = true;
}

ParseMemoryAccount::ParseMemoryAccount(std::uint64_t limit)
    : limit_(static_cast<std::int64_t>(std::min<std::uint64_t>(limit, std::numeric_limits<std::int64_t>::max()))),
      outer_(currentAccount) {
    currentAccount = this;
}

ParseMemoryAccount::~ParseMemoryAccount() { currentAccount = outer_; }

} // namespace lanternmoth::ts
