// Zero-filled allocation with a live-block count for leak checks. On Windows
// the blocks come from the process heap, as the host kernel's do. Where
// freed blocks are poisoned (choices.h), each block carries its size in a
// header in front of it, so that kernelFree knows how much to overwrite.
#include <atomic>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "choices.h"
#include "faults.h"

namespace {
std::atomic<int32_t> liveBlocks{0};

// Keeps the block behind the header as aligned as the system's own.
constexpr size_t kHeaderBytes = kPoisonsFreedBlocks ? 16 : 0;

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
  size_t bytes = size == 0 ? 1 : static_cast<size_t>(size);
  auto *block = static_cast<uint8_t *>(zeroedBlock(kHeaderBytes + bytes));
  if (!block) return nullptr;
  liveBlocks.fetch_add(1);
  if (kHeaderBytes == 0) return block;
  std::memcpy(block, &bytes, sizeof bytes);
  return block + kHeaderBytes;
}

VX_API void VX_CALL kernelFree(void *block) {
  if (!block) return;
  liveBlocks.fetch_sub(1);
  auto *start = static_cast<uint8_t *>(block) - kHeaderBytes;
  if (kHeaderBytes != 0) {
    size_t bytes;
    std::memcpy(&bytes, start, sizeof bytes);
    std::memset(block, kFreedByte, bytes);
  }
  releaseBlock(start);
}

VX_API int32_t VX_CALL vxLiveAllocations(void) { return liveBlocks.load(); }
}
