// Memory for the network: the library allocates only when elements are added, and never throws.
#pragma once

#include <cstddef>

namespace zev::core {

// Returns nullptr when the memory cannot be had (or when a test has arranged a failure).
void *allocateBytes(std::size_t bytes) noexcept;
void releaseBytes(void *block) noexcept;

namespace testing {
// Makes the allocation after `successes` further successful ones fail, once; -1 disarms it.
void failAllocationAfter(long successes) noexcept;
// Number of blocks currently held by the library.
long blocksInUse() noexcept;
// Number of successful allocations since the library was loaded.
long allocationsMade() noexcept;
}  // namespace testing

}  // namespace zev::core
