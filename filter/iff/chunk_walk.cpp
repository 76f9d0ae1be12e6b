#include "iff/chunk_walk.h"

#include <cstring>

#include "format/byte_order.h"
#include "ilbmfilter/kernel_services.h"

namespace {

// Sizes at or above this are negative as an int32, as no chunk inside a
// file of at most INT32_MAX bytes can be; 2^31 - 1, made even, is a step of
// 2^31 bytes forward, which the 64-bit chunkEnd holds.
constexpr uint32_t kFirstOversize = 0x80000000u;

}  // namespace

ChunkRead readChunk(ChunkWalk *walk, int32_t headerBytes, Chunk *chunk,
                    int32_t *got) {
  uint8_t bytes[kGroupHeaderBytes] = {};
  *chunk = Chunk{};
  *got = 0;
  if (walk->position > INT32_MAX) {
    chunk->start = INT32_MAX;
    return CHUNK_NONE;
  }
  chunk->start = static_cast<int32_t>(walk->position);
  if (kernelSeek(walk->file, chunk->start, KERNEL_SEEK_SET) != chunk->start)
    return CHUNK_FAILED;
  int32_t count = kernelRead(walk->file, bytes, headerBytes);
  if (count < 0) return CHUNK_FAILED;
  *got = count;
  std::memcpy(chunk->id, bytes, 4);
  std::memcpy(&chunk->size, bytes + 4, 4);
  readBigEndianLongs(&chunk->size, 4);
  if (headerBytes == kGroupHeaderBytes) std::memcpy(chunk->type, bytes + 8, 4);
  if (count == 0) return CHUNK_NONE;
  if (count != headerBytes) return CHUNK_PART;
  return chunk->size < kFirstOversize ? CHUNK_READ : CHUNK_OVERSIZED;
}

bool stepOver(ChunkWalk *walk, const Chunk &chunk) {
  int64_t next = chunkEnd(chunk);
  if (next > INT32_MAX) {
    walk->position = next;
    return true;
  }
  auto position = static_cast<int32_t>(next);
  if (kernelSeek(walk->file, position, KERNEL_SEEK_SET) != position)
    return false;
  walk->position = position;
  return true;
}
