#include "heap_tracker.hpp"

#include <atomic>
#include <cstddef>

#if defined(__GLIBC__) && !defined(ZEV_BENCH_NO_HEAP_TRACKER)
#include <malloc.h>

extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *block, std::size_t size);
void *__libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void *block);
}

namespace {

std::atomic<std::int64_t> allocationCount{0};
std::atomic<std::int64_t> bytesInUse{0};
std::atomic<std::int64_t> peakBytes{0};

// What a block costs the heap: its usable size and the size word in front of it.
std::int64_t footprint(void *block)
{
    return static_cast<std::int64_t>(malloc_usable_size(block) + sizeof(std::size_t));
}

void *noteAllocation(void *block)
{
    if (block == nullptr)
        return block;
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    const std::int64_t inUse =
        bytesInUse.fetch_add(footprint(block), std::memory_order_relaxed) + footprint(block);
    std::int64_t peak = peakBytes.load(std::memory_order_relaxed);
    while (inUse > peak &&
           !peakBytes.compare_exchange_weak(peak, inUse, std::memory_order_relaxed)) {
    }
    return block;
}

void noteRelease(void *block)
{
    if (block != nullptr)
        bytesInUse.fetch_sub(footprint(block), std::memory_order_relaxed);
}

}  // namespace

extern "C" {

void *malloc(std::size_t size) { return noteAllocation(__libc_malloc(size)); }

void *calloc(std::size_t count, std::size_t size)
{
    return noteAllocation(__libc_calloc(count, size));
}

void *realloc(void *block, std::size_t size)
{
    noteRelease(block);
    void *moved = __libc_realloc(block, size);
    if (moved == nullptr && block != nullptr && size != 0) {
        // The old block is still held.
        bytesInUse.fetch_add(footprint(block), std::memory_order_relaxed);
        return moved;
    }
    return noteAllocation(moved);
}

void *memalign(std::size_t alignment, std::size_t size)
{
    return noteAllocation(__libc_memalign(alignment, size));
}

void *aligned_alloc(std::size_t alignment, std::size_t size)
{
    return noteAllocation(__libc_memalign(alignment, size));
}

int posix_memalign(void **block, std::size_t alignment, std::size_t size)
{
    void *p = noteAllocation(__libc_memalign(alignment, size));
    if (p == nullptr)
        return 12;  // ENOMEM
    *block = p;
    return 0;
}

void free(void *block)
{
    noteRelease(block);
    __libc_free(block);
}

}  // extern "C"

namespace zev::bench::heap {

bool available() { return true; }

Snapshot now()
{
    return {allocationCount.load(std::memory_order_relaxed),
            bytesInUse.load(std::memory_order_relaxed), peakBytes.load(std::memory_order_relaxed)};
}

void resetPeak() { peakBytes.store(bytesInUse.load(std::memory_order_relaxed)); }

}  // namespace zev::bench::heap

#else

namespace zev::bench::heap {
bool available() { return false; }
Snapshot now() { return {-1, -1, -1}; }
void resetPeak() {}
}  // namespace zev::bench::heap

#endif
