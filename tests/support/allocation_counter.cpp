// Replaces the global operator new of the test program with a counting one.
#include "allocation_counter.hpp"

#include "core/allocation.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> allocations{0};
}

namespace zev::test {
long heapAllocations() noexcept
{
    return allocations.load() + zev::core::testing::allocationsMade();
}
}  // namespace zev::test

void *operator new(std::size_t bytes)
{
    ++allocations;
    if (void *p = std::malloc(bytes == 0 ? 1 : bytes))
        return p;
    throw std::bad_alloc();
}

void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
