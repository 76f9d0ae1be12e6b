// ByteRun1 records, control byte n read as a signed byte:
//   n = 0..127     n + 1 literal bytes follow
//   n = -1..-127   one byte follows, repeated 1 - n times
//   n = -128       no-op
#include "decode/byterun1_unpack.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kNoOp = -128;

// Most records are short. Where the output (and, for a literal, the input)
// reach 16 bytes further, a short record is moved as one fixed 16-byte block,
// a single vector move; the bytes written past the record stay inside the
// output and are overwritten by the records that follow.
constexpr int32_t kShortRecord = 16;

inline void fillRun(uint8_t *to, uint8_t value, int32_t count, int32_t room) {
  if (count <= kShortRecord && room >= kShortRecord)
    std::memset(to, value, kShortRecord);
  else
    std::memset(to, value, static_cast<size_t>(count));
}

inline void copyLiteral(uint8_t *to, const uint8_t *from, int32_t count,
                        int32_t room, int32_t available) {
  if (count <= kShortRecord && room >= kShortRecord &&
      available >= kShortRecord)
    std::memcpy(to, from, kShortRecord);
  else
    std::memcpy(to, from, static_cast<size_t>(count));
}

// A record's longest output and, with its control byte, its longest input.
constexpr int32_t kLongestRecord = 128;

inline void store8(uint8_t *to, uint64_t bytes) { std::memcpy(to, &bytes, 8); }

// The longest short record's input: its control byte and 16 literal bytes.
constexpr int32_t kShortInput = kShortRecord + 1;

// A longer record, where the output and the input have room for its whole
// 16-byte blocks: its first 16 bytes, then on in whole blocks (its length
// rounded up).
inline void longRecord(int32_t n, const uint8_t *from, uint8_t *to,
                       uint64_t run) {
  if (n >= 0) {
    for (int32_t i = 0; i < n + 1; i += kShortRecord)
      std::memcpy(to + i, from + 1 + i, kShortRecord);
    return;
  }
  for (int32_t i = 0; i < 1 - n; i += kShortRecord) {
    store8(to + i, run);
    store8(to + i + 8, run);
  }
}

// Records in the clear: while a short record's 16 bytes fit both the output
// and its input, a short record can neither fail nor be cut, so none is
// checked; it is written as one fixed 16-byte block (a literal's next 16
// bytes, or the run byte 16 times). A longer record needs the longest
// record's room and goes on in whole blocks; where that is missing, the
// caller's checked path takes it. The short cases come first and each
// goes straight back to the next record: most records are short, and a
// record here costs a handful of instructions. (Choosing the lengths
// without a branch was three times slower: the next record's place then
// waits on this one's control byte, where a predicted branch runs ahead.)
// Leaves p and o at the first record not in the clear.
void unpackClearRecords(const uint8_t *in, int32_t k, uint8_t *out,
                        int32_t length, int32_t *position, int32_t *written) {
  constexpr uint64_t kEveryByte = 0x0101010101010101u;
  int32_t p = *position;
  int32_t o = *written;
  if (k < kShortInput || length < kShortRecord) return;
  const uint8_t *from = in + p;
  uint8_t *to = out + o;
  const uint8_t *lastShort = in + (k - kShortInput);
  uint8_t *lastShortOut = out + (length - kShortRecord);
  while (from <= lastShort && to <= lastShortOut) {
    int32_t n = static_cast<int8_t>(*from);
    uint64_t run = from[1] * kEveryByte;
    if (n < 0 && n > -kShortRecord) [[likely]] {
      store8(to, run);
      store8(to + 8, run);
      to += 1 - n;
      from += 2;
      continue;
    }
    if (n >= 0 && n < kShortRecord) {
      std::memcpy(to, from + 1, kShortRecord);
      to += n + 1;
      from += n + 2;
      continue;
    }
    if (n == kNoOp) {
      from += 1;
      continue;
    }
    if (to - out > length - kLongestRecord || from - in >= k - kLongestRecord)
      break;
    longRecord(n, from, to, run);
    to += n < 0 ? 1 - n : n + 1;
    from += n < 0 ? 2 : n + 2;
  }
  *position = static_cast<int32_t>(from - in);
  *written = static_cast<int32_t>(to - out);
}

}  // namespace

// p walks the input, o the output. A record's control byte is judged before
// its data: one that would overrun the output does so whether or not its
// data is there yet.
RunProgress unpackRecords(const uint8_t *in, int32_t k, uint8_t *out,
                          int32_t length) {
  int32_t p = 0;
  int32_t o = 0;
  while (o < length) {
    unpackClearRecords(in, k, out, length, &p, &o);
    if (o >= length) break;
    if (p >= k) return {p, o, RunStop::needInput};
    int32_t n = static_cast<int8_t>(in[p]);
    if (n == kNoOp) {
      p += 1;
      continue;
    }
    int32_t m = n < 0 ? 1 - n : n + 1;
    if (o + m > length) return {p, o, RunStop::overrun};
    bool whole = n < 0 ? p + 1 < k : p + m < k;
    if (!whole) return {p, o, RunStop::needInput};
    if (n < 0) {
      fillRun(out + o, in[p + 1], m, length - o);
      p += 2;
    } else {
      copyLiteral(out + o, in + p + 1, m, length - o, k - p - 1);
      p += m + 1;
    }
    o += m;
  }
  return {p, o, RunStop::filled};
}

namespace {

// Gives what the cut record still owes, as far as the output and (for a
// literal) the input reach. (Moves nothing when it owes nothing: the input
// may then be empty, with no bytes at all behind its pointer.)
void giveCarry(RunCarry *carry, const uint8_t *in, int32_t k, uint8_t *out,
               int32_t length, int32_t *p, int32_t *o) {
  int32_t repeats = std::min(carry->repeats, length - *o);
  if (repeats > 0) {
    std::memset(out + *o, carry->value, static_cast<size_t>(repeats));
    carry->repeats -= repeats;
    *o += repeats;
  }
  int32_t copies = std::min({carry->copies, length - *o, k - *p});
  if (copies > 0) {
    std::memcpy(out + *o, in + *p, static_cast<size_t>(copies));
    carry->copies -= copies;
    *o += copies;
    *p += copies;
  }
}

}  // namespace

RunProgress unpackRunningRecords(RunCarry *carry, const uint8_t *in, int32_t k,
                                 uint8_t *out, int32_t length) {
  int32_t p = 0;
  int32_t o = 0;
  for (;;) {
    giveCarry(carry, in, k, out, length, &p, &o);
    if (o == length) return {p, o, RunStop::filled};
    if (carry->copies > 0) return {p, o, RunStop::needInput};
    RunProgress whole = unpackRecords(in + p, k - p, out + o, length - o);
    p += whole.read;
    o += whole.written;
    if (whole.stop != RunStop::overrun) return {p, o, whole.stop};
    // The record that overruns starts here and goes on in the carry; its
    // control byte is there (unpackRecords read it).
    int32_t n = static_cast<int8_t>(in[p]);
    if (n >= 0) {
      carry->copies = n + 1;
      p += 1;
    } else {
      if (p + 1 >= k) return {p, o, RunStop::needInput};
      carry->value = in[p + 1];
      carry->repeats = 1 - n;
      p += 2;
    }
  }
}
