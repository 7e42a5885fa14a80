// Free-memory figures of this process, for the memory report.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vora::platform {

struct MemoryFigures {
    // Bytes free inside the heap the allocator already holds: where new
    // strings are placed first.
    int64_t HeapFree = 0;
    // Bytes the system can still give this process for data: the memory
    // available on the machine, capped by the process's address-space and
    // data-size limits less what it already uses.
    int64_t DataFree = 0;
    // Bytes of stack left: the stack size limit less the depth of the
    // calling frame below the start of the main stack.
    int64_t StackFree = 0;
};

MemoryFigures MeasureMemory();

// Makes the pages under `size` bytes at `data` (memory just allocated and
// not yet written) in one call, instead of one fault a page as each is
// first written: worth it for a buffer of megabytes. Does nothing where the
// system cannot.
void PopulatePages(char* data, size_t size);

}  // namespace vora::platform
