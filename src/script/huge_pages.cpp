// Huge-page advice for large buffers. Any thread. The advice is a hint: where the kernel
// offers no huge pages the memory works the same with ordinary ones.
#include "script/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace tessary {

void *allocateHugePages(size_t bytes) {
    void *memory = std::aligned_alloc(hugePageBytes, bytes);
    if (memory) madvise(memory, bytes, MADV_HUGEPAGE);
    return memory;
}

void adviseHugePages(void *data, size_t bytes) {
    const auto start = reinterpret_cast<uintptr_t>(data);
    const uintptr_t first = (start + hugePageBytes - 1) & ~(hugePageBytes - 1);
    const uintptr_t last = (start + bytes) & ~(hugePageBytes - 1);
    if (last > first) madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace tessary
