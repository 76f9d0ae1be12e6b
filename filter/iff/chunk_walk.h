// Walks over consecutive chunks of an open file. Every chunk walk of the
// filter (the container probe, the header scan, the page walks of the
// editor) reads its headers and steps through here, so that one rule keeps
// them all moving forward.
//
// A chunk's layout and its pad rule: format/chunk_header.h.
//
// The rule: a header whose size is 2^31 or more (negative as an int32) is
// refused as soon as it is read; any smaller size is walkable, 2^31 - 1
// included, whose even rounding is 2^31. The next chunk, at start + 8 +
// size + (size & 1), is formed in 64 bits, so no walk wraps backwards or
// stands still. A step to past INT32_MAX, where no seek reaches, lies past
// the end of any file: a header read there reads nothing, as at the end.
#ifndef ILBMFILTER_IFF_CHUNK_WALK_H
#define ILBMFILTER_IFF_CHUNK_WALK_H

#include <cstdint>

#include "format/chunk_header.h"

struct ChunkWalk {
  int32_t file;
  int64_t position;  // where the next header starts
};

struct Chunk {
  int32_t start;  // the first byte of its id
  uint8_t id[4];
  uint32_t size;    // host order
  uint8_t type[4];  // a group's type; zero unless 12 header bytes were read
};

enum ChunkRead : int32_t {
  CHUNK_READ,       // the header is whole and its size walkable
  CHUNK_NONE,       // no byte was read: the file ends at or before the
                    // position
  CHUNK_PART,       // fewer bytes than asked for
  CHUNK_FAILED,     // the read failed
  CHUNK_OVERSIZED,  // whole, but its size is 2^31 or more
};

// Reads `headerBytes` (kChunkHeaderBytes to kGroupHeaderBytes) at the walk's
// position into *chunk and leaves the file just after what it read; *got
// receives the bytes read (0 when the read failed). The walk stays at the
// chunk until stepOver moves it. At a position past INT32_MAX: CHUNK_NONE,
// the file untouched and chunk->start INT32_MAX.
ChunkRead readChunk(ChunkWalk *walk, int32_t headerBytes, Chunk *chunk,
                    int32_t *got);

// One past the chunk's last data byte, pad byte not counted.
constexpr int64_t chunkDataEnd(const Chunk &chunk) {
  return int64_t{chunk.start} + kChunkHeaderBytes + chunk.size;
}

// Where the next chunk starts: after the pad byte of an odd size.
constexpr int64_t chunkEnd(const Chunk &chunk) {
  return int64_t{chunk.start} + kChunkHeaderBytes +
         static_cast<int64_t>(paddedDataBytes(chunk.size));
}

// Moves the walk to the chunk after `chunk`, and the file too when that lies
// within INT32_MAX. False, the walk left where it was, when the seek fails.
bool stepOver(ChunkWalk *walk, const Chunk &chunk);

#endif
