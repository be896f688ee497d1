// Counts the C++ heap allocations of the test program, to show that an analysis makes none.
#pragma once

namespace zev::test {

// Number of calls of the global operator new so far.
long heapAllocations() noexcept;

}  // namespace zev::test
