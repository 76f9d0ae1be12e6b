// The one walk of IFF chunks on the host side: every chunk header read
// checked against the end of its enclosing group and of the file, offsets in
// 64 bits so that no recorded size wraps back into the file, and one pad
// rule (format/chunk_header.h draws the chunk).
//
// The pad rule: an odd size is followed by a pad byte, which is not counted
// in it; a chunk whose data ends exactly at the end of its group (the very
// last chunk, as some writers leave it) is the last, with or without that
// byte. Users' files rely on that byte missing after their last chunk.
#ifndef HOSTSIDE_IFF_READER_H
#define HOSTSIDE_IFF_READER_H

#include <cstdint>
#include <optional>
#include <string>

#include "format/chunk_header.h"
#include "hostside/iff/bounded_file.h"

// One chunk's header, as the walk met it inside a range that ends at `end`.
struct IffChunk {
  uint64_t at = 0;  // its id
  uint8_t id[4] = {};
  uint32_t size = 0;  // as recorded
  // A group chunk ("FORM", "CAT ", "LIST") with room for its type: a
  // recorded size of at least 4, and 4 bytes of data before `end`.
  bool hasType = false;
  uint8_t type[4] = {};
  uint64_t end = 0;  // the end of the range it was read in

  uint64_t dataAt() const { return at + kChunkHeaderBytes; }
  // Where its data ends as recorded; may lie past `end`.
  uint64_t dataEnd() const { return dataAt() + size; }
  // Its data lies whole before the end of its range.
  bool whole() const { return size <= end - dataAt(); }
  // Where its data ends, never past the end of its range.
  uint64_t shownEnd() const { return whole() ? dataEnd() : end; }
  // Where the chunks inside a group begin, after its type.
  uint64_t contentsAt() const { return dataAt() + 4; }
  // The bytes of its data that lie before the end of its range.
  uint64_t dataThere() const { return shownEnd() - dataAt(); }
  bool is(const char (&name)[5]) const;
  bool isGroup(const char (&name)[5], const char (&groupType)[5]) const;
  std::string idText() const;
  std::string typeText() const;  // "" without a type
};

// The chunk whose header starts at `at` in a range ending at `end` (never
// past the end of the file): nothing when fewer than kChunkHeaderBytes lie
// before `end`. One read (of up to kReadAheadBytes), of the type too where
// there is room for it.
std::optional<IffChunk> readChunk(const BoundedFile &file, uint64_t at,
                                  uint64_t end);

// The bytes of a range read ahead of a walk: a range of many small chunks
// costs a read per kReadAheadBytes instead of one per chunk (a file of
// millions of empty chunks took as many reads). Never past the range's
// end, as a read of one header is not.
constexpr size_t kReadAheadBytes = 4096;
struct ReadAhead {
  const BoundedFile &file;
  uint64_t at = 0;   // where bytes[0] lies in the file
  size_t count = 0;  // the bytes held
  uint8_t bytes[kReadAheadBytes];
};

// readChunk through `ahead`, which reads again when the header does not lie
// in what it holds.
std::optional<IffChunk> readChunk(ReadAhead &ahead, uint64_t at, uint64_t end);

// The same from `count` bytes already read at `at`.
std::optional<IffChunk> chunkFromBytes(const uint8_t *bytes, uint64_t count,
                                       uint64_t at, uint64_t end);

// Where the chunk after `chunk` starts, by the pad rule.
uint64_t nextChunkAt(const IffChunk &chunk);

// How a walk of a range ended.
struct WalkEnd {
  // Where it stopped: the range's end when its chunks fill it exactly;
  // short of it when fewer bytes than a header are left, at a chunk that
  // reaches past the end, or where the visit stopped it.
  uint64_t at = 0;
  std::optional<IffChunk> cut;  // the chunk that reaches past the end
};

// Visits the chunks from `begin` to `end` in order: visit(chunk) for every
// chunk whose data lies whole inside, until it answers false. A chunk that
// reaches past `end` is not visited: the walk stops at it and returns it.
template <typename Visit>
WalkEnd walkChunks(const BoundedFile &file, uint64_t begin, uint64_t end,
                   Visit visit) {
  WalkEnd stop;
  stop.at = begin;
  ReadAhead ahead{file, 0, 0, {}};
  while (std::optional<IffChunk> chunk = readChunk(ahead, stop.at, end)) {
    if (!chunk->whole()) {
      stop.cut = chunk;
      return stop;
    }
    if (!visit(*chunk)) return stop;
    stop.at = nextChunkAt(*chunk);
  }
  return stop;
}

#endif
