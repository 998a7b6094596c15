// Large buffers of fresh memory, faulted in 2 MB pages where the system
// allows it instead of one 4 KB page at a time: reading a large file fills
// tens of megabytes, and under virtualisation each fault is costly.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace amb::host {

inline void adviseLargePages(void* p, size_t n) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t kLarge = uintptr_t(2) << 20;
    const uintptr_t b = (reinterpret_cast<uintptr_t>(p) + kLarge - 1) & ~(kLarge - 1);
    const uintptr_t e = (reinterpret_cast<uintptr_t>(p) + n) & ~(kLarge - 1);
    if (e > b) ::madvise(reinterpret_cast<void*>(b), e - b, MADV_HUGEPAGE);
#else
    (void)p;
    (void)n;
#endif
}

// Room for n elements in v; a buffer it takes anew is advised as above.
template <class Vector>
void reserveLarge(Vector& v, size_t n) {
    if (v.capacity() >= n) return;
    v.reserve(n);
    adviseLargePages(v.data(), v.capacity() * sizeof(*v.data()));
}

// glibc raises its threshold for mapping a buffer of its own to the size of
// each such buffer freed: once a preview's journal lets its lists go, lists
// that large come from the heap, whose freed space stays with the process,
// and every further preview adds megabytes. Called first in main, this keeps
// the threshold where it is, so large buffers go back to the system when freed.
inline void keepLargeBuffersMapped() {
#if defined(__GLIBC__)
    ::mallopt(M_MMAP_THRESHOLD, 256 << 10);
#endif
}

}  // namespace amb::host
