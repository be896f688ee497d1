// Heap accounting of the benchmark process: every block malloc hands out, by whom ever asks for it
// (the library, the standard library, the benchmark itself), counted with its size.
//
// The benchmark replaces malloc and its relatives with thin wrappers around glibc's own, so an
// allocation made anywhere inside an analysis shows, not only those made through the library's
// allocator. Sanitizer builds have their own allocator; there the tracker reports nothing.
#pragma once

#include <cstdint>

namespace zev::bench::heap {

struct Snapshot {
    std::int64_t allocations;  // blocks handed out so far
    std::int64_t bytesInUse;   // usable size plus malloc's header, of the blocks still held
    std::int64_t peakBytes;    // the most bytesInUse has been since the last resetPeak
};

bool available();
Snapshot now();
void resetPeak();

}  // namespace zev::bench::heap
