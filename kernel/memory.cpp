// Zero-filled allocation with a live-block count for leak checks. On Windows
// the blocks come from the process heap, as the host kernel's do.
#include <atomic>
#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "faults.h"

namespace {
std::atomic<int32_t> liveBlocks{0};

void *zeroedBlock(size_t size) {
#if defined(_WIN32)
  return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size);
#else
  return std::calloc(1, size);
#endif
}

void releaseBlock(void *block) {
#if defined(_WIN32)
  HeapFree(GetProcessHeap(), 0, block);
#else
  std::free(block);
#endif
}
}  // namespace

extern "C" {

VX_API void *VX_CALL kernelAlloc(int32_t size) {
  if (size < 0) return nullptr;
  if (takeFault(VX_FAULT_ALLOC) == VX_FAULT_ALLOC) return nullptr;
  void *block = zeroedBlock(size == 0 ? 1 : static_cast<size_t>(size));
  if (block) liveBlocks.fetch_add(1);
  return block;
}

VX_API void VX_CALL kernelFree(void *block) {
  if (!block) return;
  liveBlocks.fetch_sub(1);
  releaseBlock(block);
}

VX_API int32_t VX_CALL vxLiveAllocations(void) { return liveBlocks.load(); }
}
