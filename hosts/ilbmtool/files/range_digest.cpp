// Eight bytes at a time, read in pieces of kDigestPiece.
#include "ilbmtool/files/range_digest.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "hostside/iff/bounded_file.h"

namespace {

// Large enough that a page is read in few calls, small enough to sit on
// the heap beside a large edit.
constexpr size_t kDigestPiece = 1 << 20;

}  // namespace

uint64_t rangeDigest(const BoundedFile &file, uint64_t from, uint64_t to) {
  std::vector<uint8_t> piece(kDigestPiece);
  uint64_t h = 0x9e3779b97f4a7c15u ^ (to - from);
  for (uint64_t at = from; at < to;) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(piece.size(), to - at));
    file.read(at, piece.data(), n);
    // A last piece is zero-filled to a whole word.
    std::memset(piece.data() + n, 0, (8 - n % 8) % 8);
    for (size_t i = 0; i < n; i += 8) {
      uint64_t word;
      std::memcpy(&word, piece.data() + i, 8);
      h = (h ^ word) * 0x100000001b3u;
      h ^= h >> 29;
    }
    at += n;
  }
  return h;
}
