// Buffered reads of a chunk, each checked by BoundedFile; ByteRun1 records
// unpacked from them, each record a bounded amount of work.
#include "hostside/iff/chunk_stream.h"

#include <algorithm>
#include <cstring>

namespace {

// Reads of this size keep the system calls few and the memory small.
constexpr size_t kBufferBytes = 64 * 1024;
constexpr int kNoRecord = -128;

}  // namespace

ChunkStream::ChunkStream(const BoundedFile &file, uint64_t at, uint64_t size)
    : file_(file), at_(at), left_(size) {}

bool ChunkStream::refill() {
  if (left_ == 0) return false;
  size_t count = static_cast<size_t>(std::min<uint64_t>(left_, kBufferBytes));
  buffer_.resize(count);
  file_.read(at_, buffer_.data(), count);
  at_ += count;
  left_ -= count;
  pos_ = 0;
  return true;
}

bool ChunkStream::take(uint8_t *out, size_t count) {
  while (count > 0) {
    if (pos_ == buffer_.size() && !refill()) return false;
    size_t n = std::min(count, buffer_.size() - pos_);
    std::memcpy(out, buffer_.data() + pos_, n);
    pos_ += n, out += n, count -= n;
  }
  return true;
}

bool ByteRun1Reader::take(uint8_t *out, size_t count) {
  while (count > 0) {
    if (repeats_ > 0) {
      size_t n = std::min(count, repeats_);
      std::memset(out, value_, n);
      repeats_ -= n, out += n, count -= n;
    } else if (copies_ > 0) {
      size_t n = std::min(count, copies_);
      if (!stream_.take(out, n)) return false;
      copies_ -= n, out += n, count -= n;
    } else {
      uint8_t code;
      if (!stream_.next(&code)) return false;
      int n = static_cast<int8_t>(code);
      if (n >= 0) {
        copies_ = static_cast<size_t>(n) + 1;
      } else if (n != kNoRecord) {
        if (!stream_.next(&value_)) return false;
        repeats_ = static_cast<size_t>(1 - n);
      }
    }
  }
  return true;
}
