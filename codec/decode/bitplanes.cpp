// Plane rows hold pixel 0 in bit 7 of byte 0, pixel 8 in bit 7 of byte 1, so
// one byte column of the planes is 8 pixels, and 8 pixels of n bits are
// exactly n output bytes. Each column is converted through a table a byte of
// each plane at a time: the table spreads the 8 bits of a plane byte to the
// places plane n - 1 takes in the column's big-endian 64-bit bit stream, and
// plane p lands n - 1 - p bits further down. Byte-a-pixel rows (8 planes,
// HAM codes) and 24-plane rows go 8 columns at a time through bit and byte
// transposes of 64-bit words instead (16 columns in SSE2 registers): a
// fraction of the table lookups' work.
#include "decode/bitplanes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#if defined(_MSC_VER)
#include <stdlib.h>
#endif
#if ILBM_SSE2
#include <emmintrin.h>
#endif

// The kernels' small helpers are forced inline: left to itself the compiler
// calls them, and their words go through memory.
#if defined(_MSC_VER)
#define KERNEL_INLINE __forceinline
#else
#define KERNEL_INLINE [[gnu::always_inline]] inline
#endif

namespace {

using SpreadTable = std::array<uint64_t, 256>;

// spread[n - 1][v]: bit 7 - k of v moved to stream bit k * n (bit 63 first).
constexpr std::array<SpreadTable, 8> makeSpreadTables() {
  std::array<SpreadTable, 8> tables{};
  for (int n = 1; n <= 8; ++n)
    for (int v = 0; v < 256; ++v) {
      uint64_t bits = 0;
      for (int k = 0; k < 8; ++k)
        if (v & (0x80 >> k)) bits |= uint64_t{1} << (63 - k * n);
      tables[n - 1][v] = bits;
    }
  return tables;
}

constexpr std::array<SpreadTable, 8> spread = makeSpreadTables();

// The column's stream: plane N - 1 takes the top bit of each N-bit field.
template <int N, size_t... Q>
inline uint64_t columnBits(const uint8_t *const *rows, int32_t column,
                           std::index_sequence<Q...>) {
  const SpreadTable &table = spread[N - 1];
  return ((table[rows[Q][column]] >> (N - 1 - Q)) | ...);
}

inline uint64_t toBigEndian(uint64_t bits) {
  if constexpr (std::endian::native == std::endian::big) return bits;
#if defined(_MSC_VER)
  return _byteswap_uint64(bits);
#else
  return __builtin_bswap64(bits);
#endif
}

// The top count bytes of bits, most significant first.
inline void storeTopBytes(uint8_t *out, uint64_t bits, int32_t count) {
  uint64_t bytes = toBigEndian(bits);
  std::memcpy(out, &bytes, static_cast<size_t>(count));
}

// Up to 8 planes: one table pass per column gives its N bytes.
template <int N>
int32_t convertShallow(const uint8_t *const *planeRows, int32_t columns,
                       uint8_t *out, int32_t length) {
  // Local row pointers: stores to out cannot change them.
  const uint8_t *rows[N];
  std::copy(planeRows, planeRows + N, rows);
  constexpr auto planes = std::make_index_sequence<N>();
  int32_t whole = std::min(columns, length / N);
  for (int32_t x = 0; x < whole; ++x)
    storeTopBytes(out + N * x, columnBits<N>(rows, x, planes), N);
  int32_t o = N * whole;
  if (whole < columns && o < length) {
    storeTopBytes(out + o, columnBits<N>(rows, whole, planes), length - o);
    o = length;
  }
  return o;
}

using ShallowConversion = int32_t (*)(const uint8_t *const *, int32_t,
                                      uint8_t *, int32_t);
constexpr ShallowConversion shallowConversions[8] = {
    convertShallow<1>, convertShallow<2>, convertShallow<3>, convertShallow<4>,
    convertShallow<5>, convertShallow<6>, convertShallow<7>, convertShallow<8>,
};

// Deeper pictures work in groups of 8 planes: a group's pass gives every
// pixel of the column one byte of its value, plane first + q in bit q (for a
// whole group the same as the 8-plane stream).
inline uint64_t groupBits(const uint8_t *const *planeRows, int32_t first,
                          int32_t count, int32_t column) {
  const SpreadTable &table = spread[7];
  uint64_t bits = 0;
  for (int32_t q = 0; q < count; ++q)
    bits |= table[planeRows[first + q][column]] >> (7 - q);
  return bits;
}

inline uint8_t pixelByte(uint64_t bits, int32_t k) {
  return static_cast<uint8_t>(bits >> (56 - 8 * k));
}

// A column's 8 pixels of 24 planes are 24 bytes, three 8-byte words of
// blue, green, red triples: byte j of word m is component (8 m + j) % 3
// (blue first) of pixel (8 m + j) / 3. Interleaving the 8 registers that
// hold those bytes gives the word for many columns at once.
struct WordSource {
  int8_t group;  // 0 red (planes 0 to 7), 1 green, 2 blue
  int8_t slot;   // the transposed register: 7 - pixel
};

constexpr std::array<std::array<WordSource, 8>, 3> makeWordSources() {
  std::array<std::array<WordSource, 8>, 3> sources{};
  for (int m = 0; m < 3; ++m)
    for (int j = 0; j < 8; ++j) {
      int place = 8 * m + j;
      sources[m][j] = {static_cast<int8_t>(2 - place % 3),
                       static_cast<int8_t>(7 - place / 3)};
    }
  return sources;
}

constexpr auto wordSources = makeWordSources();

inline uint64_t toLittleEndian(uint64_t bits) {
  if constexpr (std::endian::native == std::endian::little) return bits;
  return toBigEndian(bits);  // a byte swap on big-endian hosts
}

// Exchanges the fields of a at positions with bit S set with those of b S
// bits lower, fields of S bits (the mask keeps the low one of each pair):
// one step of transposing 8 x 8 fields across 8 words.
template <int S>
inline void exchangeFields(uint64_t &a, uint64_t &b, uint64_t low) {
  uint64_t t = ((a >> S) ^ b) & low;
  b ^= t;
  a ^= t << S;
}

// Transposes 8 x 8 matrices across w[0..7]: for S = 1 in each byte
// position, bit f of w[r] becoming bit r of w[f]; for S = 8 the bytes, byte
// f of w[r] becoming byte r of w[f] (numbered from the low end).
template <int S>
KERNEL_INLINE void transposeFields(uint64_t w[8]) {
  constexpr uint64_t low4 = S == 1 ? 0x0f0f0f0f0f0f0f0f : 0x00000000ffffffff;
  constexpr uint64_t low2 = S == 1 ? 0x3333333333333333 : 0x0000ffff0000ffff;
  constexpr uint64_t low1 = S == 1 ? 0x5555555555555555 : 0x00ff00ff00ff00ff;
  exchangeFields<4 * S>(w[0], w[4], low4);
  exchangeFields<4 * S>(w[1], w[5], low4);
  exchangeFields<4 * S>(w[2], w[6], low4);
  exchangeFields<4 * S>(w[3], w[7], low4);
  exchangeFields<2 * S>(w[0], w[2], low2);
  exchangeFields<2 * S>(w[1], w[3], low2);
  exchangeFields<2 * S>(w[4], w[6], low2);
  exchangeFields<2 * S>(w[5], w[7], low2);
  exchangeFields<S>(w[0], w[1], low1);
  exchangeFields<S>(w[2], w[3], low1);
  exchangeFields<S>(w[4], w[5], low1);
  exchangeFields<S>(w[6], w[7], low1);
}

// Output bytes per 8 columns of 24 planes.
constexpr int32_t kTrueColourWords = 8 * 8 * 3;

// 8 bytes of a plane row, byte c in bits 8 c to 8 c + 7.
inline uint64_t loadWord(const uint8_t *bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, 8);
  return toLittleEndian(word);
}

// The plane words of a group of up to 8 planes from `column` (the others
// 0), bit-transposed: byte c of w[r] is the byte of pixel 8 c + 7 - r.
template <size_t... Q>
KERNEL_INLINE void groupWords(const uint8_t *const *rows, int32_t planes,
                              int32_t column, uint64_t w[8],
                              std::index_sequence<Q...>) {
  ((w[Q] = int32_t{Q} < planes ? loadWord(rows[Q] + column) : 0), ...);
  transposeFields<1>(w);
}

// Output word M of each of the 8 columns: the byte transpose of the 8
// words that hold its bytes.
template <int M, size_t... J>
KERNEL_INLINE void storeWords(const uint64_t (&groups)[3][8], uint8_t *out,
                              std::index_sequence<J...>) {
  uint64_t words[8] = {
      groups[wordSources[M][J].group][wordSources[M][J].slot]...};
  transposeFields<8>(words);
  ((words[J] = toLittleEndian(words[J]),
    std::memcpy(out + 24 * J + 8 * M, &words[J], 8)),
   ...);
}

// Eight columns from `column` of 24 planes as kTrueColourWords bytes: the
// vector kernel's steps on 64-bit words.
void trueColourWords(const uint8_t *const *rows, int32_t column, uint8_t *out) {
  constexpr auto eight = std::make_index_sequence<8>();
  uint64_t groups[3][8];
  groupWords(rows, 8, column, groups[0], eight);
  groupWords(rows + 8, 8, column, groups[1], eight);
  groupWords(rows + 16, 8, column, groups[2], eight);
  storeWords<0>(groups, out, eight);
  storeWords<1>(groups, out, eight);
  storeWords<2>(groups, out, eight);
}

// Output bytes per 8 columns of up to 8 planes, one byte a pixel.
constexpr int32_t kPlaneByteWords = 8 * 8;

// Eight columns from `column` of up to 8 planes as kPlaneByteWords bytes:
// the byte transpose of the group's words from the last down gives the
// words of pixels 8 c to 8 c + 7.
void planeByteWords(const uint8_t *const *rows, int32_t planes, int32_t column,
                    uint8_t *out) {
  uint64_t w[8];
  groupWords(rows, planes, column, w, std::make_index_sequence<8>());
  uint64_t pixels[8] = {w[7], w[6], w[5], w[4], w[3], w[2], w[1], w[0]};
  transposeFields<8>(pixels);
  for (int32_t c = 0; c < 8; ++c) {
    uint64_t word = toLittleEndian(pixels[c]);
    std::memcpy(out + 8 * c, &word, 8);
  }
}

}  // namespace

// 24 planes: three groups give each pixel blue, green and red bytes, written
// top group first.
int32_t trueColourPortable(const uint8_t *const *planeRows, int32_t columns,
                           uint8_t *out, int32_t length, int32_t first) {
  const uint8_t *rows[24];  // local, like the shallow conversions' copy
  std::copy(planeRows, planeRows + 24, rows);
  constexpr auto eight = std::make_index_sequence<8>();
  int32_t x = first;
  for (; x + 8 <= columns && 24 * x + kTrueColourWords <= length; x += 8)
    trueColourWords(rows, x, out + 24 * x);
  int32_t o = 24 * x;
  for (; x < columns && o < length; ++x) {
    uint64_t red = columnBits<8>(rows, x, eight);
    uint64_t green = columnBits<8>(rows + 8, x, eight);
    uint64_t blue = columnBits<8>(rows + 16, x, eight);
    uint8_t column[24];
    for (int32_t k = 0; k < 8; ++k) {
      column[3 * k] = pixelByte(blue, k);
      column[3 * k + 1] = pixelByte(green, k);
      column[3 * k + 2] = pixelByte(red, k);
    }
    int32_t count = std::min(24, length - o);
    std::memcpy(out + o, column, static_cast<size_t>(count));
    o += count;
  }
  return o;
}

int32_t planeBytesPortable(const uint8_t *const *planeRows, int32_t planes,
                           int32_t columns, uint8_t *out, int32_t length,
                           int32_t first) {
  int32_t x = first;
  for (; x + 8 <= columns && 8 * x + kPlaneByteWords <= length; x += 8)
    planeByteWords(planeRows, planes, x, out + 8 * x);
  int32_t o = 8 * x;
  for (; x < columns && o < length; ++x) {
    int32_t count = std::min(8, length - o);
    storeTopBytes(out + o, groupBits(planeRows, 0, planes, x), count);
    o += count;
  }
  return o;
}

#if ILBM_SSE2
namespace {

// Exchanges the bits of a at positions with bit D set with those of b D
// places lower: across a pair of plane registers, one step of transposing
// the 8 x 8 bit matrix that every byte position of 8 registers forms.
template <int D>
ILBM_SSE2_TARGET inline void exchangeBits(__m128i &a, __m128i &b, __m128i low) {
  __m128i t = _mm_and_si128(_mm_xor_si128(_mm_srli_epi16(a, D), b), low);
  b = _mm_xor_si128(b, t);
  a = _mm_xor_si128(a, _mm_slli_epi16(t, D));
}

// Sixteen columns from `column` of up to 8 planes (the others 0) as one
// byte a pixel: register q starts as plane q; after the transpose, byte c
// of a[r] is pixel 8 c + 7 - r (bit r of a plane byte is that pixel). The
// steps are written out or unrolled, and the helpers inlined: left rolled
// and called, the compiler's code was a third slower.
KERNEL_INLINE ILBM_SSE2_TARGET void transposePlanes(const uint8_t *const *rows,
                                                    int32_t planes,
                                                    int32_t column,
                                                    __m128i a[8]) {
#pragma GCC unroll 8
  for (int32_t q = 0; q < 8; ++q)
    a[q] = q < planes ? _mm_loadu_si128(
                            reinterpret_cast<const __m128i *>(rows[q] + column))
                      : _mm_setzero_si128();
  const __m128i low4 = _mm_set1_epi8(0x0f);
  exchangeBits<4>(a[0], a[4], low4);
  exchangeBits<4>(a[1], a[5], low4);
  exchangeBits<4>(a[2], a[6], low4);
  exchangeBits<4>(a[3], a[7], low4);
  const __m128i low2 = _mm_set1_epi8(0x33);
  exchangeBits<2>(a[0], a[2], low2);
  exchangeBits<2>(a[1], a[3], low2);
  exchangeBits<2>(a[4], a[6], low2);
  exchangeBits<2>(a[5], a[7], low2);
  const __m128i low1 = _mm_set1_epi8(0x55);
  exchangeBits<1>(a[0], a[1], low1);
  exchangeBits<1>(a[2], a[3], low1);
  exchangeBits<1>(a[4], a[5], low1);
  exchangeBits<1>(a[6], a[7], low1);
}

// Eight registers of 16 bytes each, byte c of v[i] the byte that goes to
// place 8 c + i, in memory order: out[k] gets places 16 k to 16 k + 15.
// Each step takes one bit of i into the byte index from below and moves the
// top bit of c to the register index: bytes (c2 c1 c0 i0), (c1 c0 i1 i0),
// then (c0 i2 i1 i0) with c3 c2 c1 the register.
KERNEL_INLINE ILBM_SSE2_TARGET void interleaveBytes(const __m128i v[8],
                                                    __m128i out[8]) {
  __m128i s1[8] = {
      _mm_unpacklo_epi8(v[0], v[1]), _mm_unpacklo_epi8(v[2], v[3]),
      _mm_unpacklo_epi8(v[4], v[5]), _mm_unpacklo_epi8(v[6], v[7]),
      _mm_unpackhi_epi8(v[0], v[1]), _mm_unpackhi_epi8(v[2], v[3]),
      _mm_unpackhi_epi8(v[4], v[5]), _mm_unpackhi_epi8(v[6], v[7])};
  __m128i s2[8] = {
      _mm_unpacklo_epi16(s1[0], s1[1]), _mm_unpacklo_epi16(s1[2], s1[3]),
      _mm_unpackhi_epi16(s1[0], s1[1]), _mm_unpackhi_epi16(s1[2], s1[3]),
      _mm_unpacklo_epi16(s1[4], s1[5]), _mm_unpacklo_epi16(s1[6], s1[7]),
      _mm_unpackhi_epi16(s1[4], s1[5]), _mm_unpackhi_epi16(s1[6], s1[7])};
#pragma GCC unroll 4
  for (int32_t h = 0; h < 8; h += 2) {
    out[h] = _mm_unpacklo_epi32(s2[h], s2[h + 1]);
    out[h + 1] = _mm_unpackhi_epi32(s2[h], s2[h + 1]);
  }
}

// Sixteen columns of up to 8 planes: pixels[k] gets pixels 16 k to 16 k + 15.
ILBM_SSE2_TARGET inline void sixteenColumns(const uint8_t *const *rows,
                                            int32_t planes, int32_t column,
                                            __m128i pixels[8]) {
  __m128i a[8];
  transposePlanes(rows, planes, column, a);
  const __m128i v[8] = {a[7], a[6], a[5], a[4], a[3], a[2], a[1], a[0]};
  interleaveBytes(v, pixels);
}

// Bytes of output per 16 columns: 8 pixels a column, 3 bytes a pixel.
constexpr int32_t kTrueColourBlock = 16 * 8 * 3;

// Sixteen columns of 24 planes as kTrueColourBlock bytes of triples.
KERNEL_INLINE ILBM_SSE2_TARGET void trueColourBlock(const uint8_t *const *rows,
                                                    int32_t column,
                                                    uint8_t *out) {
  __m128i groups[3][8];
#pragma GCC unroll 3
  for (int32_t g = 0; g < 3; ++g)
    transposePlanes(rows + 8 * g, 8, column, groups[g]);
#pragma GCC unroll 3
  for (int32_t m = 0; m < 3; ++m) {
    __m128i v[8], words[8];
#pragma GCC unroll 8
    for (int32_t j = 0; j < 8; ++j)
      v[j] = groups[wordSources[m][j].group][wordSources[m][j].slot];
    interleaveBytes(v, words);
    // words[k] holds word m of columns 2 k and 2 k + 1.
#pragma GCC unroll 8
    for (int32_t k = 0; k < 8; ++k) {
      uint8_t *to = out + 48 * k + 8 * m;
      _mm_storel_epi64(reinterpret_cast<__m128i *>(to), words[k]);
      _mm_storeh_pd(reinterpret_cast<double *>(to + 24),
                    _mm_castsi128_pd(words[k]));
    }
  }
}

}  // namespace

ILBM_SSE2_TARGET int32_t planeBytesSse2(const uint8_t *const *planeRows,
                                        int32_t planes, int32_t columns,
                                        uint8_t *out, int32_t length) {
  int32_t x = 0;
  for (; x + 16 <= columns && 8 * (x + 16) <= length; x += 16) {
    __m128i pixels[8];
    sixteenColumns(planeRows, planes, x, pixels);
    for (int32_t j = 0; j < 8; ++j)
      _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8 * x + 16 * j),
                       pixels[j]);
  }
  return planeBytesPortable(planeRows, planes, columns, out, length, x);
}

ILBM_SSE2_TARGET int32_t trueColourSse2(const uint8_t *const *planeRows,
                                        int32_t columns, uint8_t *out,
                                        int32_t length) {
  int32_t x = 0;
  for (; x + 16 <= columns && 24 * x + kTrueColourBlock <= length; x += 16)
    trueColourBlock(planeRows, x, out + 24 * x);
  return trueColourPortable(planeRows, columns, out, length, x);
}
#endif

namespace {

int32_t planeBytes([[maybe_unused]] Kernels kernels,
                   const uint8_t *const *planeRows, int32_t planes,
                   int32_t columns, uint8_t *out, int32_t length) {
#if ILBM_SSE2
  if (kernels == Kernels::sse2)
    return planeBytesSse2(planeRows, planes, columns, out, length);
#endif
  return planeBytesPortable(planeRows, planes, columns, out, length, 0);
}

int32_t convertTrueColour([[maybe_unused]] Kernels kernels,
                          const uint8_t *const *planeRows, int32_t columns,
                          uint8_t *out, int32_t length) {
#if ILBM_SSE2
  if (kernels == Kernels::sse2)
    return trueColourSse2(planeRows, columns, out, length);
#endif
  return trueColourPortable(planeRows, columns, out, length, 0);
}

// Appends fields of up to 8 bits, most significant bit first, up to length.
class BitWriter {
 public:
  BitWriter(uint8_t *out, int32_t length) : out_(out), length_(length) {}
  bool full() const { return o_ >= length_; }
  int32_t finish() {
    if (held_ > 0 && !full())
      out_[o_++] = static_cast<uint8_t>(acc_ << (8 - held_));
    return o_;
  }
  void put(uint32_t value, int32_t bits) {
    if (full()) return;
    acc_ = (acc_ << bits) | value;
    held_ += bits;
    if (held_ >= 8) {
      held_ -= 8;
      out_[o_++] = static_cast<uint8_t>(acc_ >> held_);
    }
    acc_ &= (uint32_t{1} << held_) - 1;
  }

 private:
  uint8_t *out_;
  int32_t length_;
  int32_t o_ = 0;
  uint32_t acc_ = 0;
  int32_t held_ = 0;
};

// Other plane counts above 8: the top group may hold fewer planes, and the
// fields are packed across byte boundaries.
int32_t convertBitwise(const uint8_t *const *planeRows, int32_t planes,
                       int32_t columns, uint8_t *out, int32_t length) {
  int32_t groups = (planes + 7) / 8;
  int32_t topPlanes = planes - 8 * (groups - 1);
  uint64_t bits[32];
  BitWriter writer(out, length);
  for (int32_t x = 0; x < columns && !writer.full(); ++x) {
    for (int32_t g = 0; g < groups; ++g)
      bits[g] = groupBits(planeRows, 8 * g, g == groups - 1 ? topPlanes : 8, x);
    for (int32_t k = 0; k < 8; ++k) {
      writer.put(pixelByte(bits[groups - 1], k), topPlanes);
      for (int32_t g = groups - 2; g >= 0; --g)
        writer.put(pixelByte(bits[g], k), 8);
    }
  }
  return writer.finish();
}

}  // namespace

void planesToPacked(Kernels kernels, const uint8_t *const *planeRows,
                    int32_t planes, int32_t columns, uint8_t *out,
                    int32_t length) {
  int32_t written = 0;
  if (planes == 8)
    written = planeBytes(kernels, planeRows, 8, columns, out, length);
  else if (planes > 0 && planes < 8)
    written = shallowConversions[planes - 1](planeRows, columns, out, length);
  else if (planes == 24)
    written = convertTrueColour(kernels, planeRows, columns, out, length);
  else if (planes > 8)
    written = convertBitwise(planeRows, planes, columns, out, length);
  std::memset(out + written, 0, static_cast<size_t>(length - written));
}

void planesToValues(Kernels kernels, const uint8_t *const *planeRows,
                    int32_t planes, int32_t columns, uint8_t *out,
                    int32_t length) {
  int32_t written =
      planeBytes(kernels, planeRows, std::min(planes, 8), columns, out, length);
  std::memset(out + written, 0, static_cast<size_t>(length - written));
}
