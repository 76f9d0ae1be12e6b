// The bytes of one chunk's data read in order through a small buffer, and
// ByteRun1 unpacked from them: memory stays in proportion to the buffer,
// whatever the chunk's size.
#ifndef HOSTSIDE_CHUNK_STREAM_H
#define HOSTSIDE_CHUNK_STREAM_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "hostside/iff/bounded_file.h"

class ChunkStream {
 public:
  // The bytes from `at` to `at + size`, which lie inside `file`.
  ChunkStream(const BoundedFile &file, uint64_t at, uint64_t size);

  // The next byte into *out; false when the chunk has no more.
  bool next(uint8_t *out) {
    if (pos_ == buffer_.size() && !refill()) return false;
    *out = buffer_[pos_++];
    return true;
  }
  // `count` bytes into `out`; false when the chunk ends first.
  bool take(uint8_t *out, size_t count);

 private:
  bool refill();

  const BoundedFile &file_;
  uint64_t at_;
  uint64_t left_;
  std::vector<uint8_t> buffer_;
  size_t pos_ = 0;
};

// ByteRun1 records from a stream: n in 0..127 copies the next n + 1 bytes,
// n in -127..-1 repeats the next byte 1 - n times, -128 is no record. A run
// may go on into the next row, as some writers let it.
class ByteRun1Reader {
 public:
  explicit ByteRun1Reader(ChunkStream &stream) : stream_(stream) {}
  // `count` unpacked bytes into `out`; false when the data ends first.
  bool take(uint8_t *out, size_t count);

 private:
  ChunkStream &stream_;
  size_t copies_ = 0;   // bytes still to copy from the stream
  size_t repeats_ = 0;  // times `value_` is still to repeat
  uint8_t value_ = 0;
};

#endif
