// The bytes of one chunk's data read in order through a small buffer:
// memory stays in proportion to the buffer, whatever the chunk's size.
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

  // The bytes read and not taken yet, from *bytes: when fewer than `wanted`
  // are left (at most the buffer's size), those left move to the buffer's
  // front and more are read behind them. Fewer than `wanted` only where the
  // chunk ends.
  size_t window(size_t wanted, const uint8_t **bytes);
  // Takes `count` bytes of the window.
  void skip(size_t count) { pos_ += count; }

 private:
  bool refill();
  // Moves the bytes not taken to the front and reads behind them.
  void readBehind();

  const BoundedFile &file_;
  uint64_t at_;
  uint64_t left_;
  std::vector<uint8_t> buffer_;
  size_t pos_ = 0;
};

#endif
