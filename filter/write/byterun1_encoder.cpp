#include "write/byterun1_encoder.h"

#include <bit>
#include <cstring>
#include <type_traits>

#if ILBM_SSE2
#include <emmintrin.h>
#endif

// ByteRun1 records, control byte n as a signed byte:
//   n = 0 .. 127     n, then n + 1 literal bytes
//   n = -1 .. -127   n, then one byte repeated 1 - n times (2 to 128)
//   n = -128         never written
//
// Run choices: two equal neighbours start a replicate run (up to 128 bytes),
// unless they are the row's last two bytes and a literal reaches them. A
// literal ends before the next pair of equal bytes and holds at most 127
// bytes, or 128 when no more than one byte follows it. A single byte left at
// the end becomes a one-byte literal.

namespace {

// Eight bytes at a time: memory order is little-endian on every target the
// filter is built for, so the first byte in memory is the lowest.
static_assert(std::endian::native == std::endian::little,
              "the word scans below read memory order from the low byte");

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

template <typename Word>
Word loadWord(const uint8_t *bytes) {
  Word word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

uint64_t load64(const uint8_t *bytes) { return loadWord<uint64_t>(bytes); }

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

// A literal of `count` bytes. When the row has bytes enough past it, whole
// 16-byte blocks: every record reads at least one byte and writes one control
// byte, so the coded bytes before it are at most twice the bytes read, and a
// block copy never stores past 2 * length + 1.
inline void copyLiteral(uint8_t *out, const uint8_t *in, int32_t count,
                        int32_t readable) {
  int32_t i = 0;
  if ((count + 15) / 16 * 16 <= readable) {
    for (; i < count; i += 16) std::memcpy(out + i, in + i, 16);
    return;
  }
  for (; i + 8 <= count; i += 8) std::memcpy(out + i, in + i, 8);
  for (; i < count; ++i) out[i] = in[i];
}

// One record of `count` bytes from `from`, `readable` bytes before the row
// ends; answers the bytes written.
inline int32_t putRecord(uint8_t *out, const uint8_t *from, int32_t count,
                         bool replicate, int32_t readable) {
  if (replicate) {
    out[0] = static_cast<uint8_t>(1 - count);
    out[1] = from[0];
    return 2;
  }
  out[0] = static_cast<uint8_t>(count - 1);
  copyLiteral(out + 1, from, count, readable);
  return 1 + count;
}

// A pair is a position whose byte equals the next. Pair bits are read a
// machine word of positions at a time, 64 or on 32-bit targets 32 (wider
// words cost those more than the shorter records they find): bit j for
// position at + j, 0 past the row's last pair.
template <typename Word>
constexpr int32_t kWindowPairs = 8 * sizeof(Word);

// The pair bits of the positions of a window from `bytes` (one byte more
// read).
template <typename Word>
using PairScan = Word (*)(const uint8_t *bytes);

template <typename Word, PairScan<Word> scan>
Word pairWindow(const uint8_t *row, int32_t at, int32_t length) {
  constexpr int32_t kPairs = kWindowPairs<Word>;
  if (length - at > kPairs) return scan(row + at);
  // The row's last window, shifted down to `at`.
  if (length > kPairs) {
    int32_t last = length - kPairs - 1;
    return scan(row + last) >> (at - last);
  }
  // A short row, copied out so that the scan reads only the copy.
  uint8_t copy[kPairs + 1] = {};
  std::memcpy(copy, row, length);
  Word pairs = (Word{1} << (length - 1)) - 1;
  return (scan(copy) & pairs) >> at;
}

// Where records start in a window whose first position starts one: a
// replicate run ends after its last pair's second byte, a literal at the next
// pair. A record reaching the window's end starts nothing in it. Records that
// would leave under three bytes of the row are left out: the scans above
// know the rules at the row's end.
template <typename Word>
Word recordStarts(Word pairs, int32_t left) {
  Word before = pairs << 1;  // no pair before the window's first byte
  Word runStarts = pairs & ~before;
  Word runEnds = ~pairs & before;  // each run's last byte
  Word starts = runStarts | runEnds << 1;
  int32_t trusted = left - 2;
  return trusted < kWindowPairs<Word> ? starts & ((Word{1} << trusted) - 1)
                                      : starts;
}

// One record from the scans above, for records no window can tell: a
// window long or longer, or at the row's end. Answers the bytes written.
int32_t putScannedRecord(const uint8_t *row, int32_t &in, int32_t length,
                         uint8_t *out) {
  bool replicate = row[in + 1] == row[in];
  int32_t count = replicate ? replicateLength(row, in, length)
                            : literalLength(row, in, length);
  int32_t written = putRecord(out, row + in, count, replicate, length - in);
  in += count;
  return written;
}

// Block copies of the window's records need this many bytes readable from
// the window's start: every record ends inside the window, and its blocks
// read at most 15 bytes past its end. Their stores stay inside the bound as
// copyLiteral's do.
template <typename Word>
constexpr int32_t kRoomyWindow = kWindowPairs<Word> + 16;

// The records of a window, ending at the set bits of `ends`, each written as
// its control byte, then 16 bytes whatever the record (a replicate run keeps
// the first of them), then the rest of a longer literal: fewer branches than
// putRecord. `kRoomyWindow` bytes are readable from `window`.
template <typename Word>
uint8_t *putWindowRecords(const uint8_t *window, Word pairs, Word ends,
                          uint8_t *out) {
  int32_t at = 0;
  for (; ends != 0; ends &= ends - 1) {
    int32_t next = std::countr_zero(ends);
    int32_t count = next - at;
    bool replicate = pairs >> at & 1;
    out[0] = static_cast<uint8_t>(replicate ? 1 - count : count - 1);
    std::memcpy(out + 1, window + at, 16);
    if (!replicate)
      for (int32_t i = 16; i < count; i += 16)
        std::memcpy(out + 1 + i, window + at + i, 16);
    out += replicate ? 2 : 1 + count;
    at = next;
  }
  return out;
}

// The same near the row's end, one record at a time.
template <typename Word>
uint8_t *putLastWindowRecords(const uint8_t *window, Word pairs, Word ends,
                              uint8_t *out, int32_t readable) {
  int32_t at = 0;
  for (; ends != 0; ends &= ends - 1) {
    int32_t next = std::countr_zero(ends);
    out +=
        putRecord(out, window + at, next - at, pairs >> at & 1, readable - at);
    at = next;
  }
  return out;
}

// Records come from one window of pair bits until the first it cannot tell,
// which starts the next window.
template <typename Word, PairScan<Word> scan>
int32_t packRow(const uint8_t *row, int32_t length, uint8_t *out) {
  int32_t in = 0;
  uint8_t *put = out;
  while (length - in >= 2) {
    Word pairs = pairWindow<Word, scan>(row, in, length);
    Word ends = recordStarts(pairs, length - in) & ~Word{1};
    if (ends == 0) {
      put += putScannedRecord(row, in, length, put);
      continue;
    }
    if (length - in >= kRoomyWindow<Word>)
      put = putWindowRecords(row + in, pairs, ends, put);
    else
      put = putLastWindowRecords(row + in, pairs, ends, put, length - in);
    // The last record's end.
    in += kWindowPairs<Word> - 1 - std::countl_zero(ends);
  }
  if (in == length - 1) {
    put[0] = 0;
    put[1] = row[in];
    put += 2;
  }
  return static_cast<int32_t>(put - out);
}

// The word that native arithmetic handles.
using NativeWord = std::conditional_t<sizeof(void *) >= 8, uint64_t, uint32_t>;

// Bytes that are zero as set top bits, exactly (no borrow between bytes),
// then those bits gathered low to high: the multiply moves the bit of byte i
// to bit kTop + i (56 + i of 64 bits, 28 + i of 32), with no two partial
// products meeting.
template <typename Word>
Word zeroBytes(Word word) {
  constexpr Word kLows = Word(~Word{0}) / 0xff * 0x7f;
  constexpr Word kGather =
      sizeof(Word) == 8 ? Word(0x0102040810204080ull) : Word(0x10204080u);
  constexpr int32_t kTop = 8 * sizeof(Word) - sizeof(Word);
  Word tops = ~(((word & kLows) + kLows) | word | kLows);
  return (tops >> 7) * kGather >> kTop;
}

template <typename Word>
Word scanPairsPortable(const uint8_t *bytes) {
  Word bits = 0;
  for (int32_t i = 0; i < kWindowPairs<Word>; i += sizeof(Word))
    bits |= zeroBytes(loadWord<Word>(bytes + i) ^ loadWord<Word>(bytes + i + 1))
            << i;
  return bits;
}

}  // namespace

int32_t packByteRun1Portable(const uint8_t *row, int32_t length, uint8_t *out) {
  return packRow<NativeWord, scanPairsPortable<NativeWord>>(row, length, out);
}

#if ILBM_SSE2
namespace {

// The pair bits of 16 positions.
ILBM_SSE2_TARGET inline uint64_t pairs16(const uint8_t *bytes) {
  __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes));
  __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + 1));
  return uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(here, next)));
}

ILBM_SSE2_TARGET uint64_t scanPairsSse2(const uint8_t *bytes) {
  return pairs16(bytes) | pairs16(bytes + 16) << 16 |
         pairs16(bytes + 32) << 32 | pairs16(bytes + 48) << 48;
}

}  // namespace

ILBM_SSE2_TARGET int32_t packByteRun1Sse2(const uint8_t *row, int32_t length,
                                          uint8_t *out) {
  return packRow<uint64_t, scanPairsSse2>(row, length, out);
}
#endif

int32_t packByteRun1([[maybe_unused]] Kernels kernels, const uint8_t *row,
                     int32_t length, uint8_t *out) {
#if ILBM_SSE2
  if (kernels == Kernels::sse2) return packByteRun1Sse2(row, length, out);
#endif
  return packByteRun1Portable(row, length, out);
}

int32_t packByteRun1(const uint8_t *row, int32_t length, uint8_t *out) {
  return packByteRun1(processorKernels(), row, length, out);
}
