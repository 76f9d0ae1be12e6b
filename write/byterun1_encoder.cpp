#include "write/byterun1_encoder.h"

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

int32_t replicateLength(const uint8_t *row, int32_t at, int32_t length) {
  int32_t count = 2;
  while (count < 128 && at + count < length && row[at + count] == row[at])
    ++count;
  return count;
}

int32_t literalLength(const uint8_t *row, int32_t at, int32_t length) {
  // Look for the next pair no further than a 127-byte literal could reach:
  // a pair beyond that, or no pair, gives the same count (see below).
  int32_t last = at + 127 < length - 2 ? at + 127 : length - 2;
  for (int32_t m = at + 1; m <= last; ++m) {
    if (row[m] != row[m + 1]) continue;
    if (m + 1 < length - 1) return m - at;  // ends before the pair
    break;  // the pair is the row's last two bytes: the literal takes them
  }
  int32_t left = length - at;
  if (left <= 128) return left;
  return left == 129 ? 128 : 127;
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
      std::memcpy(out + written, row + in, count);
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
