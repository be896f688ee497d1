// Counts the heap allocations of the test program, to show that a routine or an analysis makes
// none: the program's calls of the global operator new and the library's own allocations.
// Linking this file replaces the program's operator new.
#pragma once

namespace zev::test {

// Calls of the global operator new and of the library's allocator so far.
long heapAllocations() noexcept;

}  // namespace zev::test
