// Zero-filled allocation with a live-block count for leak checks.
#include <atomic>
#include <cstdlib>

#include "faults.h"

namespace {
std::atomic<int32_t> liveBlocks{0};
}

extern "C" {

VX_API void *VX_CALL kernelAlloc(int32_t size) {
  if (size < 0) return nullptr;
  if (takeFault(VX_FAULT_ALLOC) == VX_FAULT_ALLOC) return nullptr;
  void *block = std::calloc(1, size == 0 ? 1 : static_cast<size_t>(size));
  if (block) liveBlocks.fetch_add(1);
  return block;
}

VX_API void VX_CALL kernelFree(void *block) {
  if (!block) return;
  liveBlocks.fetch_sub(1);
  std::free(block);
}

VX_API int32_t VX_CALL vxLiveAllocations(void) { return liveBlocks.load(); }
}
