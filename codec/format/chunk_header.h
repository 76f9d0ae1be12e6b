// The IFF chunk as it lies in a file, and the pad rule every walk of chunks
// keeps. A chunk, at `start`:
//   0 id[4]    four ASCII characters
//   4 size[4]  data bytes that follow, big-endian; neither the header nor
//              the pad byte of an odd size is counted
//   8 data, then one pad byte when size is odd
// A group chunk ("FORM", "CAT ", "LIST") begins its data with the type of
// its contents, type[4] at 8, then the nested chunks.
#ifndef FORMAT_CHUNK_HEADER_H
#define FORMAT_CHUNK_HEADER_H

#include <cstdint>

constexpr int32_t kChunkHeaderBytes = 8;
constexpr int32_t kGroupHeaderBytes = 12;

// The bytes a chunk of `size` data bytes takes after its header: the data
// and the pad byte of an odd size. In 64 bits, so that no size wraps.
constexpr uint64_t paddedDataBytes(uint32_t size) {
  return uint64_t{size} + (size & 1);
}

#endif
