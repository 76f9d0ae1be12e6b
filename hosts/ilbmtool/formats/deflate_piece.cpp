#include "ilbmtool/formats/deflate_piece.h"

#include <cstring>

namespace {

// A deflate block (bits least significant first):
//
//   BFINAL:1  BTYPE:2   0 stored, 1 fixed codes, 2 dynamic codes
//   stored:   zero bits to a byte boundary, LEN:16, NLEN:16 (~LEN), LEN bytes
//   dynamic:  HLIT:5 (+257), HDIST:5 (+1), HCLEN:4 (+4), HCLEN x 3-bit
//             lengths of the code-length code (in kCodeLengthOrder), then
//             HLIT + HDIST code lengths in that code (16: repeat the last
//             3-6 times, 17: 3-10 zeros, 18: 11-138 zeros)
//   fixed and dynamic: symbols until end-of-block (256); a length symbol
//             (257-285) and its extra bits are followed by a distance
//             symbol (0-29) and its extra bits.
constexpr int kMaxCodeBits = 15;
constexpr int kEndOfBlock = 256;
constexpr int kLengthSymbols = 29;
constexpr int kDistanceSymbols = 30;
constexpr int kCodeLengthSymbols = 19;
constexpr int kMaxLitLenSymbols = 288;
constexpr int kMaxDistanceCodes = 32;
constexpr uint8_t kLengthExtra[kLengthSymbols] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1,
                                                  1, 1, 2, 2, 2, 2, 3, 3, 3, 3,
                                                  4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint8_t kDistanceExtra[kDistanceSymbols] = {
    0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t kCodeLengthOrder[kCodeLengthSymbols] = {
    16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
// A table entry: the symbol in its low bits, the code's length above.
constexpr int kLengthShift = 9;
constexpr uint16_t kSymbolMask = (1u << kLengthShift) - 1;
// The empty stored block's LEN and NLEN.
constexpr uint8_t kEmptyStored[4] = {0x00, 0x00, 0xff, 0xff};

// Bits least significant first, loaded 8 bytes at a time into a 64-bit
// buffer; past the end, zeros.
struct BitReader {
  const uint8_t *data;
  size_t bytes;
  size_t next = 0;    // the next byte to load
  uint64_t bits = 0;  // loaded, not consumed: `have` of them
  int have = 0;

  // At least 56 bits loaded.
  void refill() {
    if (next + 8 <= bytes) {
      uint64_t v;
      std::memcpy(&v, data + next, 8);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
      v = __builtin_bswap64(v);
#endif
      bits |= v << have;
      next += static_cast<size_t>(63 - have) >> 3;
      have |= 56;
      return;
    }
    for (; have <= 56; have += 8, ++next)
      if (next < bytes) bits |= static_cast<uint64_t>(data[next]) << have;
  }
  void drop(int count) {
    bits >>= count;
    have -= count;
  }
  uint32_t take(int count) {
    if (have < count) refill();
    auto v = static_cast<uint32_t>(bits & ((uint64_t{1} << count) - 1));
    drop(count);
    return v;
  }
  size_t pos() const { return next * 8 - static_cast<size_t>(have); }
  // Moves to a byte offset, dropping what was loaded.
  void seekByte(size_t byte) {
    next = byte;
    bits = 0;
    have = 0;
  }
  // Read beyond the stream: past its end, or zeros from there.
  bool overran() const { return pos() > bytes * 8; }
  bool farPast() const { return next > bytes + 8; }
};

// A canonical Huffman code: codes of up to kFastBits bits found in a table
// indexed by that many bits of the stream (small enough to build for every
// block), longer ones, rare, by walking the code lengths.
constexpr int kFastBits = 11;

struct Code {
  uint16_t table[1 << kFastBits];  // an entry of length 0: no short code
  int perLength[kMaxCodeBits + 1];
  uint16_t sorted[kMaxLitLenSymbols];  // the symbols by code, then value

  bool build(const uint8_t *lengths, int count) {
    std::memset(perLength, 0, sizeof perLength);
    for (int s = 0; s < count; ++s) ++perLength[lengths[s]];
    perLength[0] = 0;
    int left = 1;  // codes of the current length still free
    uint32_t next[kMaxCodeBits + 1] = {};
    int offset[kMaxCodeBits + 2] = {};
    for (int len = 1; len <= kMaxCodeBits; ++len) {
      left = 2 * left - perLength[len];
      if (left < 0) return false;  // over-subscribed
      next[len] = (next[len - 1] + static_cast<uint32_t>(perLength[len - 1]))
                  << 1;
      offset[len + 1] = offset[len] + perLength[len];
    }
    std::memset(table, 0, sizeof table);
    for (int s = 0; s < count; ++s) {
      int len = lengths[s];
      if (len == 0) continue;
      sorted[offset[len]++] = static_cast<uint16_t>(s);
      uint32_t code = next[len]++;
      if (len > kFastBits) continue;
      uint32_t reversed = 0;
      for (int b = 0; b < len; ++b)
        reversed |= ((code >> b) & 1) << (len - 1 - b);
      auto entry = static_cast<uint16_t>(s | len << kLengthShift);
      for (uint32_t i = reversed; i < (1u << kFastBits); i += 1u << len)
        table[i] = entry;
    }
    return true;
  }

  // The entry for the next bits of `v` (length 0: not a code).
  uint16_t lookup(uint64_t v) const {
    uint16_t e = table[v & ((1u << kFastBits) - 1)];
    return (e >> kLengthShift) != 0 ? e : slowLookup(v);
  }

  // A code longer than the table's, read a bit at a time: the codes of
  // each length are consecutive numbers after those of the shorter ones.
  uint16_t slowLookup(uint64_t v) const {
    int code = 0, first = 0, index = 0;
    for (int len = 1; len <= kMaxCodeBits; ++len) {
      code |= static_cast<int>((v >> (len - 1)) & 1);
      int count = perLength[len];
      if (code - first < count)
        return static_cast<uint16_t>(sorted[index + code - first] |
                                     len << kLengthShift);
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    return 0;
  }
};

// What a walk needs of each symbol, for each value of the next kFastBits
// bits: the bits it takes (a length symbol with its extra bits, a distance
// with its own), whether a distance follows, or that it needs a closer look
// (end-of-block, a longer code, no code). Literals and matches then go
// through one path without branches on which they are: literals and
// matches alternate unpredictably, and mispredicted branches, not the
// table loads, would set the walk's speed.
constexpr uint8_t kStepBits = 0x1f;
constexpr uint8_t kStepMatch = 0x20;
constexpr uint8_t kStepSpecial = 0x40;

struct Steps {
  uint8_t litLen[1 << kFastBits];
  uint8_t distance[1 << kFastBits];

  void build(const Code &lit, const Code &dist) {
    for (uint32_t i = 0; i < (1u << kFastBits); ++i) {
      uint16_t e = lit.table[i];
      int len = e >> kLengthShift, symbol = e & kSymbolMask;
      int length = symbol - 257;
      if (len == 0 || symbol == kEndOfBlock || length >= kLengthSymbols)
        litLen[i] = kStepSpecial;
      else if (symbol < kEndOfBlock)
        litLen[i] = static_cast<uint8_t>(len);
      else
        litLen[i] =
            static_cast<uint8_t>((len + kLengthExtra[length]) | kStepMatch);
      uint16_t d = dist.table[i];
      int dlen = d >> kLengthShift, dsymbol = d & kSymbolMask;
      distance[i] = dlen == 0 || dsymbol >= kDistanceSymbols
                        ? kStepSpecial
                        : static_cast<uint8_t>(dlen + kDistanceExtra[dsymbol]);
    }
  }
};

struct BlockWalker {
  BitReader in;
  Code litLen, distance, codeLength;
  Steps steps;

  bool stored() {
    in.drop(in.have & 7);  // to the byte boundary
    uint32_t length = in.take(16), inverse = in.take(16);
    if ((length ^ inverse) != 0xffff || in.overran()) return false;
    in.seekByte(in.pos() / 8 + length);
    return !in.overran();
  }

  bool withSteps() {
    steps.build(litLen, distance);
    return true;
  }

  bool fixedCodes() {
    uint8_t lengths[kMaxLitLenSymbols + kDistanceSymbols];
    std::memset(lengths, 8, 144);
    std::memset(lengths + 144, 9, 112);
    std::memset(lengths + 256, 7, 24);
    std::memset(lengths + 280, 8, 8);
    std::memset(lengths + kMaxLitLenSymbols, 5, kDistanceSymbols);
    return litLen.build(lengths, kMaxLitLenSymbols) &&
           distance.build(lengths + kMaxLitLenSymbols, kDistanceSymbols) &&
           withSteps();
  }

  bool dynamicCodes() {
    int lits = static_cast<int>(in.take(5)) + 257;
    int dists = static_cast<int>(in.take(5)) + 1;
    int lengthCodes = static_cast<int>(in.take(4)) + 4;
    uint8_t codeLengths[kCodeLengthSymbols] = {};
    for (int i = 0; i < lengthCodes; ++i)
      codeLengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(in.take(3));
    if (!codeLength.build(codeLengths, kCodeLengthSymbols)) return false;
    uint8_t lengths[kMaxLitLenSymbols + kMaxDistanceCodes];
    int total = lits + dists, n = 0;
    while (n < total) {
      if (in.have < kMaxCodeBits) in.refill();
      uint16_t e = codeLength.lookup(in.bits);
      if ((e >> kLengthShift) == 0) return false;
      in.drop(e >> kLengthShift);
      int symbol = e & kSymbolMask, repeat = 1;
      uint8_t value = static_cast<uint8_t>(symbol);
      if (symbol == 16) {
        if (n == 0) return false;
        value = lengths[n - 1];
        repeat = 3 + static_cast<int>(in.take(2));
      } else if (symbol == 17) {
        value = 0;
        repeat = 3 + static_cast<int>(in.take(3));
      } else if (symbol == 18) {
        value = 0;
        repeat = 11 + static_cast<int>(in.take(7));
      }
      if (n + repeat > total || in.overran()) return false;
      std::memset(lengths + n, value, static_cast<size_t>(repeat));
      n += repeat;
    }
    return lengths[kEndOfBlock] != 0 && litLen.build(lengths, lits) &&
           distance.build(lengths + lits, dists) && withSteps();
  }

  // The symbols up to end-of-block, decoded and passed over. A symbol with
  // its distance takes at most 48 bits, and a refill loads 56. The reader
  // is worked on as a local copy, which stays in registers.
  bool symbols() {
    BitReader r = in;
    bool ok = walkSymbols(r);
    in = r;
    return ok && !in.overran();
  }

  bool walkSymbols(BitReader &r) const {
    constexpr uint32_t mask = (1u << kFastBits) - 1;
    for (;;) {
      if (r.have < 48) {
        r.refill();
        if (r.farPast()) return false;
      }
      uint8_t step = steps.litLen[r.bits & mask];
      if (step & kStepSpecial) {
        int end = closerLook(r);
        if (end != 0) return end > 0;
        continue;
      }
      uint32_t used = step & kStepBits, match = (step >> 5) & 1;
      uint8_t dstep = steps.distance[(r.bits >> used) & mask];
      if (match & (dstep >> 6)) {
        if (!longDistance(r, used)) return false;
        continue;
      }
      r.drop(static_cast<int>(used + (dstep & (0u - match))));
    }
  }

  // A symbol the steps do not cover: 1 at end-of-block, -1 when not valid,
  // else 0 with the symbol (and its distance) passed over.
  int closerLook(BitReader &r) const {
    uint16_t e = litLen.lookup(r.bits);
    int used = e >> kLengthShift, symbol = e & kSymbolMask;
    if (used == 0) return -1;
    if (symbol <= kEndOfBlock) {
      r.drop(used);
      return symbol == kEndOfBlock ? 1 : 0;
    }
    int length = symbol - 257;
    if (length >= kLengthSymbols) return -1;
    return longDistance(r, static_cast<uint32_t>(used + kLengthExtra[length]))
               ? 0
               : -1;
  }

  // The distance after a length symbol that took `used` bits.
  bool longDistance(BitReader &r, uint32_t used) const {
    uint16_t d = distance.lookup(r.bits >> used);
    int dused = d >> kLengthShift, dsymbol = d & kSymbolMask;
    if (dused == 0 || dsymbol >= kDistanceSymbols) return false;
    r.drop(static_cast<int>(used) + dused + kDistanceExtra[dsymbol]);
    return true;
  }

  // One block; false when it is not valid.
  bool block(bool &final) {
    final = in.take(1) != 0;
    uint32_t type = in.take(2);
    if (in.overran()) return false;
    if (type == 0) return stored();
    bool codes = type == 1 ? fixedCodes() : type == 2 && dynamicCodes();
    return codes && symbols();
  }
};

}  // namespace

size_t makeContinuable(uint8_t *stream, size_t bytes) {
  BlockWalker walker{BitReader{stream, bytes}, {}, {}, {}, {}};
  size_t header = 0;
  for (bool final = false; !final;) {
    header = walker.in.pos();
    if (!walker.block(final)) return 0;
  }
  size_t end = walker.in.pos();  // the first bit after the final block
  stream[header >> 3] &= static_cast<uint8_t>(~(1u << (header & 7)));
  // The empty stored block: three zero bits (not final, stored), zeros to
  // the byte's end, then LEN and NLEN.
  if (end & 7) stream[end >> 3] &= static_cast<uint8_t>((1u << (end & 7)) - 1);
  size_t aligned = (end + 3 + 7) / 8;
  for (size_t i = (end + 7) / 8; i < aligned; ++i) stream[i] = 0;
  std::memcpy(stream + aligned, kEmptyStored, sizeof kEmptyStored);
  return aligned + sizeof kEmptyStored;
}
