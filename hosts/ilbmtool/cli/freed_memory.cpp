#include "ilbmtool/cli/freed_memory.h"

#include <cstddef>

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

// glibc's allocator takes these settings; others keep their own ways.
#if defined(__GLIBC__) && defined(M_MMAP_THRESHOLD) && defined(M_TRIM_THRESHOLD)
#define ILBMTOOL_SETS_ALLOCATOR 1
#endif

namespace {

// Buffers below this come from the allocator's heaps, where a freed one is
// found again; glibc takes at most 32 MiB on 64-bit systems (less on
// 32-bit ones, where it refuses this and keeps its own).
constexpr size_t kMappedFrom = size_t{32} << 20;
// A heap is given back only once this much at its top is free.
constexpr size_t kTrimmedFrom = size_t{256} << 20;

}  // namespace

void keepFreedMemory() {
#if defined(ILBMTOOL_SETS_ALLOCATOR)
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMappedFrom));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(kTrimmedFrom));
#endif
}
