/*
 * Wraps malloc and free with counts of live and total blocks, and with a countdown that lets a
 * test make one chosen allocation fail.
 */
#include "core/allocation.hpp"

#include <cstdlib>

namespace zev::core {

namespace {
long allocationsBeforeFailure = -1;  // -1: no failure arranged
long liveBlocks = 0;
long blocksAllocated = 0;
}  // namespace

void *allocateBytes(std::size_t bytes) noexcept
{
    // With the countdown at 2, two calls bring it to 0 and the third returns null, resetting it to
    // -1 so later calls reach malloc.
    if (allocationsBeforeFailure == 0) {
        allocationsBeforeFailure = -1;
        return nullptr;
    }
    if (allocationsBeforeFailure > 0)
        --allocationsBeforeFailure;
    void *block = std::malloc(bytes);
    if (block != nullptr) {
        ++liveBlocks;
        ++blocksAllocated;
    }
    return block;
}

void releaseBytes(void *block) noexcept
{
    if (block == nullptr)
        return;
    --liveBlocks;
    std::free(block);
}

namespace testing {
void failAllocationAfter(long successes) noexcept { allocationsBeforeFailure = successes; }
long blocksInUse() noexcept { return liveBlocks; }
long allocationsMade() noexcept { return blocksAllocated; }
}  // namespace testing

}  // namespace zev::core
