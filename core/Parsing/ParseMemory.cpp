#include "Parsing/ParseMemory.h"

#include <tree_sitter/api.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <malloc.h>

namespace lanternmoth::ts {

namespace {

thread_local ParseMemoryAccount* currentAccount = nullptr;

std::int64_t usableSize(void* block) { return block ? static_cast<std::int64_t>(malloc_usable_size(block)) : 0; }

/// The runtime has no way back from a failed allocation. The accounts stop a file long before
/// memory runs out, so this is reached only when something else took it all.
[[noreturn]] void outOfMemory(std::size_t size) {
    std::fprintf(stderr, "lanternmoth: the parser could not allocate %zu bytes\n", size);
    std::abort();
}

} // namespace

struct CountingAllocator {
    static void* allocate(std::size_t size) {
        void* block = std::malloc(size);
        if (!block && size > 0)
            outOfMemory(size);
        if (currentAccount)
            currentAccount->charge(usableSize(block));
        return block;
    }

    static void* allocateZeroed(std::size_t count, std::size_t size) {
        void* block = std::calloc(count, size);
        if (!block && count > 0 && size > 0)
            outOfMemory(count * size);
        if (currentAccount)
            currentAccount->charge(usableSize(block));
        return block;
    }

    static void* reallocate(void* block, std::size_t size) {
        const std::int64_t before = currentAccount ? usableSize(block) : 0;
        void* moved = std::realloc(block, size);
        if (!moved && size > 0)
            outOfMemory(size);
        if (currentAccount)
            currentAccount->charge(usableSize(moved) - before);
        return moved;
    }

    static void release(void* block) {
        if (currentAccount)
            currentAccount->charge(-usableSize(block));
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
