#include <malloc.h>
#include <unistd.h>

#include <cstdio>

#include "platform/platform.h"

namespace qm::platform {

std::size_t allocationSize(void* block) {
    return malloc_usable_size(block);
}

void keepFreedMemory() {
    // Free memory at the top of the heap is returned only beyond this much; blocks up to
    // the largest the allocator allows come from the heap rather than from their own maps.
    constexpr int kTrimThreshold = 256 << 20;
    constexpr int kMapThreshold = 32 << 20;
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    mallopt(M_MMAP_THRESHOLD, kMapThreshold);
}

uint64_t residentBytes() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    unsigned long long size = 0;
    unsigned long long resident = 0;
    int read = std::fscanf(statm, "%llu %llu", &size, &resident);
    std::fclose(statm);
    if (read != 2) return 0;
    long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? resident * static_cast<uint64_t>(page) : 0;
}

} // namespace qm::platform
