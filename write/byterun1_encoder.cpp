#include "write/byterun1_encoder.h"

#include <bit>
#include <cstring>

// ByteRun1 records, control byte n as a signed byte:
//   n = 0 .. 127     n, then n + 1 literal bytes
//   n = -1 .. -127   n, then one byte repeated 1 - n times (2 to 128)
//   n = -128         never written
//
// Run choices: two equal neighbours start a replicate run (up to 128 bytes),
// unless they are the row's last two bytes and a literal reaches them. A
// literal ends before the next pair of equal bytes, holds at most 127 bytes,
// and only when it runs to the end of the row up to 128. A single byte left
// at the end becomes a one-byte literal.

namespace {

// Eight bytes at a time: memory order is little-endian on every target the
// filter is built for, so the first byte in memory is the lowest.
static_assert(std::endian::native == std::endian::little,
              "the word scans below read memory order from the low byte");

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

uint64_t load64(const uint8_t *bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, 8);
  return word;
}

// Index of the first byte of `word` that is zero, or 8. The borrow trick can
// flag bytes above a true zero byte too, never one below it.
int32_t firstZeroByte(uint64_t word) {
  uint64_t flags = (word - kOnes) & ~word & kHighs;
  return flags ? std::countr_zero(flags) / 8 : 8;
}

int32_t replicateLength(const uint8_t *row, int32_t at, int32_t length) {
  int32_t limit = length - at < 128 ? length - at : 128;
  int32_t count = 2;
  uint64_t same = kOnes * row[at];
  for (; count + 8 <= limit; count += 8) {
    uint64_t differ = load64(row + at + count) ^ same;
    if (differ) return count + std::countr_zero(differ) / 8;
  }
  while (count < limit && row[at + count] == row[at]) ++count;
  return count;
}

// The first m in (at, last] where row[m] equals row[m + 1], or last + 1.
int32_t nextPair(const uint8_t *row, int32_t at, int32_t last) {
  int32_t m = at + 1;
  for (; m + 7 <= last; m += 8) {
    int32_t j = firstZeroByte(load64(row + m) ^ load64(row + m + 1));
    if (j < 8) return m + j;
  }
  while (m <= last && row[m] != row[m + 1]) ++m;
  return m;
}

int32_t literalLength(const uint8_t *row, int32_t at, int32_t length) {
  // Look for the next pair no further than a 127-byte literal could reach:
  // a pair beyond that, or no pair, gives the same count (see below).
  int32_t last = at + 127 < length - 2 ? at + 127 : length - 2;
  int32_t m = nextPair(row, at, last);
  if (m <= last && m + 1 < length - 1) return m - at;  // ends before the pair
  // No pair in reach, or the pair is the row's last two bytes.
  int32_t left = length - at;
  if (left <= 128) return left;
  return left == 129 ? 128 : 127;
}

// Literals are short and many: copied here rather than through a library
// call each.
void copyLiteral(uint8_t *out, const uint8_t *in, int32_t count) {
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) std::memcpy(out + i, in + i, 8);
  for (; i < count; ++i) out[i] = in[i];
}

}  // namespace

int32_t packByteRun1(const uint8_t *row, int32_t length, uint8_t *out) {
  int32_t in = 0;
  int32_t written = 0;
  while (length - in >= 2) {
    int32_t count;
    if (row[in + 1] == row[in]) {
      count = replicateLength(row, in, length);
      out[written++] = static_cast<uint8_t>(1 - count);
      out[written++] = row[in];
    } else {
      count = literalLength(row, in, length);
      out[written++] = static_cast<uint8_t>(count - 1);
      copyLiteral(out + written, row + in, count);
      written += count;
    }
    in += count;
  }
  if (in == length - 1) {
    out[written++] = 0;
    out[written++] = row[in];
  }
  return written;
}
