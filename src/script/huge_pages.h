// Storage for the large arrays of a parsed script (tree nodes, instructions) that the kernel
// may back with 2 MB pages: a script of 100,000 statements then takes a few dozen page faults
// instead of some 20,000, and walking its tree misses the address cache far less. Any thread.
#pragma once

#include <cstddef>

namespace tessary {

constexpr size_t hugePageBytes = size_t{2} << 20;

// bytes (a multiple of hugePageBytes) aligned to a huge page, with the kernel asked to back
// them with huge pages; freed with std::free. Null when there is no memory.
void *allocateHugePages(size_t bytes);
// Asks for huge pages over the whole 2 MB stretches that lie inside [data, data + bytes).
void adviseHugePages(void *data, size_t bytes);

}  // namespace tessary
