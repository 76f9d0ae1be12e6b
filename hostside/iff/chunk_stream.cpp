// Buffered reads of a chunk, each checked by BoundedFile.
#include "hostside/iff/chunk_stream.h"

#include <algorithm>
#include <cstring>

namespace {

// Reads of this size keep the system calls few and the memory small.
constexpr size_t kBufferBytes = 64 * 1024;

}  // namespace

ChunkStream::ChunkStream(const BoundedFile &file, uint64_t at, uint64_t size)
    : file_(file), at_(at), left_(size) {}

void ChunkStream::readBehind() {
  size_t kept = buffer_.size() - pos_;
  if (kept > 0) std::memmove(buffer_.data(), buffer_.data() + pos_, kept);
  size_t count = static_cast<size_t>(std::min<uint64_t>(left_, kBufferBytes));
  buffer_.resize(kept + count);
  file_.read(at_, buffer_.data() + kept, count);
  at_ += count;
  left_ -= count;
  pos_ = 0;
}

bool ChunkStream::refill() {
  if (left_ == 0) return false;
  readBehind();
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

size_t ChunkStream::window(size_t wanted, const uint8_t **bytes) {
  if (buffer_.size() - pos_ < wanted && left_ > 0) readBehind();
  *bytes = buffer_.data() + pos_;
  return buffer_.size() - pos_;
}
