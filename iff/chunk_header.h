// IFF chunk headers as they are read, and the size rule that keeps every
// chunk walk moving forward.
#ifndef ILBMFILTER_IFF_CHUNK_HEADER_H
#define ILBMFILTER_IFF_CHUNK_HEADER_H

#include <cstdint>

// A chunk header:
//   0 id[4]    four ASCII characters, compared exactly
//   4 size[4]  data bytes that follow, big-endian; neither the header nor
//              the pad byte of an odd size is counted
//   8 data, then one pad byte when size is odd
struct ChunkHeader {
  uint8_t id[4];
  uint32_t size;  // host order once read
};
static_assert(sizeof(ChunkHeader) == 8, "chunk header is 8 bytes");

// A group chunk ("FORM", "CAT ", "LIST") adds the type of its contents:
//   0 id[4]  4 size[4]  8 type[4], then the nested chunks
struct GroupHeader {
  uint8_t id[4];
  uint32_t size;
  uint8_t type[4];
};
static_assert(sizeof(GroupHeader) == 12, "group header is 12 bytes");

// Reads one header at the current position and turns its size into host
// order. The answer is kernelRead's count: the header is whole only when it
// equals the header's size.
int32_t readChunkHeader(int32_t file, ChunkHeader *header);
int32_t readGroupHeader(int32_t file, GroupHeader *header);

// A size whose even rounding would not fit an int32 seek (2^31 - 1 or more,
// negative as an int32) would move a walk backwards or nowhere: the walks
// refuse such chunks.
constexpr bool walkableChunkSize(uint32_t size) { return size < 0x7fffffffu; }

// The data size made even: the distance from the end of the header to the
// next chunk. Only for walkable sizes.
constexpr int32_t evenChunkSize(uint32_t size) {
  return static_cast<int32_t>(size + (size & 1));
}

#endif
