#include "write/chunky_to_planes.h"

#include <cstring>

#include "write/byte_groups.h"

#if ILBM_SSE2
#include <emmintrin.h>
#endif

namespace {

// Eight 8-bit values, the first in the top byte, as an 8 x 8 bit matrix:
// transposed, byte 7 - b holds bit b of every value, value x at bit 7 - x,
// which is plane b's byte for those eight columns.
inline uint64_t transposeBits(uint64_t m) {
  m = (m & 0xaa55aa55aa55aa55ull) | (m & 0x00aa00aa00aa00aaull) << 7 |
      (m >> 7 & 0x00aa00aa00aa00aaull);
  m = (m & 0xcccc3333cccc3333ull) | (m & 0x0000cccc0000ccccull) << 14 |
      (m >> 14 & 0x0000cccc0000ccccull);
  m = (m & 0xf0f0f0f00f0f0f0full) | (m & 0x00000000f0f0f0f0ull) << 28 |
      (m >> 28 & 0x00000000f0f0f0f0ull);
  return m;
}

inline void storePlanes(uint64_t transposed, int32_t planes, int32_t firstPlane,
                        uint8_t *const *planeRows, int32_t byteIndex) {
  for (int32_t b = 0; b < planes; ++b)
    planeRows[firstPlane + b][byteIndex] =
        static_cast<uint8_t>(transposed >> 8 * b);
}

// Written out so that compilers make it one load and a byte swap.
inline uint64_t bigEndian64(const uint8_t *b) {
  return uint64_t{b[0]} << 56 | uint64_t{b[1]} << 48 | uint64_t{b[2]} << 40 |
         uint64_t{b[3]} << 32 | uint64_t{b[4]} << 24 | uint64_t{b[5]} << 16 |
         uint64_t{b[6]} << 8 | uint64_t{b[7]};
}

inline uint64_t bigEndianBytes(const uint8_t *bytes, int32_t count) {
  uint64_t word = 0;
  for (int32_t i = 0; i < count; ++i) word = word << 8 | bytes[i];
  return word;
}

}  // namespace

// Whole groups of eight 8-bit columns: one load, one transpose, a byte to
// each of the eight plane rows.
int32_t spreadByteGroupsPortable(const uint8_t *pixels, int32_t groups,
                                 uint8_t *const *planeRows, int32_t first) {
  uint8_t *p0 = planeRows[0], *p1 = planeRows[1], *p2 = planeRows[2],
          *p3 = planeRows[3], *p4 = planeRows[4], *p5 = planeRows[5],
          *p6 = planeRows[6], *p7 = planeRows[7];
  for (int32_t g = first; g < groups; ++g) {
    uint64_t t = transposeBits(bigEndian64(pixels + 8 * g));
    p0[g] = static_cast<uint8_t>(t);
    p1[g] = static_cast<uint8_t>(t >> 8);
    p2[g] = static_cast<uint8_t>(t >> 16);
    p3[g] = static_cast<uint8_t>(t >> 24);
    p4[g] = static_cast<uint8_t>(t >> 32);
    p5[g] = static_cast<uint8_t>(t >> 40);
    p6[g] = static_cast<uint8_t>(t >> 48);
    p7[g] = static_cast<uint8_t>(t >> 56);
  }
  return groups;
}

// Whole groups of eight 24-bit columns (24 bytes each): each of the three
// bytes of a pixel is a matrix of its own.
int32_t spreadTrueColourGroupsPortable(const uint8_t *pixels, int32_t groups,
                                       uint8_t *const *planeRows,
                                       int32_t first) {
  for (int32_t g = first; g < groups; ++g) {
    const uint8_t *source = pixels + g * 24;
    for (int32_t channel = 0; channel < 3; ++channel) {
      uint64_t values = 0;
      for (int32_t x = 0; x < 8; ++x)
        values = values << 8 | source[3 * x + channel];
      storePlanes(transposeBits(values), 8, 16 - 8 * channel, planeRows, g);
    }
  }
  return groups;
}

#if ILBM_SSE2
namespace {

// Each group of eight columns fills one byte of each plane row: eight groups
// at a time, one 8-byte store to each.
constexpr int32_t kVectorGroups = 8;

// Sixteen bytes, each half in reverse order, so that the byte sign bits
// (movemask) of a half come out with its first pixel at the top bit: one
// plane byte a half.
ILBM_SSE2_TARGET inline __m128i halvesReversed(__m128i v) {
  v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
  v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
  return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}

// Sixty-four pixels' bytes, in four vectors of halves reversed.
struct Bytes64 {
  __m128i a, b, c, d;
};

ILBM_SSE2_TARGET inline Bytes64 reversedHalves(__m128i a, __m128i b, __m128i c,
                                               __m128i d) {
  return {halvesReversed(a), halvesReversed(b), halvesReversed(c),
          halvesReversed(d)};
}

ILBM_SSE2_TARGET inline uint32_t signBits(__m128i v) {
  return uint32_t(_mm_movemask_epi8(v));
}

// One plane's eight bytes from the sign bits (first pixels in the low bytes,
// stored first: x86 is little-endian), then every byte doubled to bring the
// next lower plane up.
ILBM_SSE2_TARGET inline void emitPlane(Bytes64 &bytes, uint8_t *out) {
  uint64_t bits = uint64_t{signBits(bytes.a) | signBits(bytes.b) << 16} |
                  uint64_t{signBits(bytes.c) | signBits(bytes.d) << 16} << 32;
  std::memcpy(out, &bits, 8);
  bytes.a = _mm_add_epi8(bytes.a, bytes.a);
  bytes.b = _mm_add_epi8(bytes.b, bytes.b);
  bytes.c = _mm_add_epi8(bytes.c, bytes.c);
  bytes.d = _mm_add_epi8(bytes.d, bytes.d);
}

}  // namespace

// Sixty-four 8-bit columns at a time, top plane first.
ILBM_SSE2_TARGET int32_t spreadByteGroupsSse2(const uint8_t *pixels,
                                              int32_t groups,
                                              uint8_t *const *planeRows) {
  // Local copies: stores through uint8_t pointers could alias the table.
  uint8_t *p0 = planeRows[0], *p1 = planeRows[1], *p2 = planeRows[2],
          *p3 = planeRows[3], *p4 = planeRows[4], *p5 = planeRows[5],
          *p6 = planeRows[6], *p7 = planeRows[7];
  int32_t g = 0;
  for (; g + kVectorGroups <= groups; g += kVectorGroups) {
    const auto *source = reinterpret_cast<const __m128i *>(pixels + 8 * g);
    Bytes64 bytes = reversedHalves(
        _mm_loadu_si128(source), _mm_loadu_si128(source + 1),
        _mm_loadu_si128(source + 2), _mm_loadu_si128(source + 3));
    emitPlane(bytes, p7 + g);
    emitPlane(bytes, p6 + g);
    emitPlane(bytes, p5 + g);
    emitPlane(bytes, p4 + g);
    emitPlane(bytes, p3 + g);
    emitPlane(bytes, p2 + g);
    emitPlane(bytes, p1 + g);
    emitPlane(bytes, p0 + g);
  }
  return spreadByteGroupsPortable(pixels, groups, planeRows, g);
}
namespace {

// The 48 bytes a, b, c as one sequence, its first and second halves
// interleaved: byte i moves to 2i mod 47 (47 stays). Four rounds move it to
// 16i mod 47, which for byte 3p + k of 16 three-byte pixels is 16k + p:
// every pixel's byte k in vector k, in pixel order.
ILBM_SSE2_TARGET inline void interleaveHalves(__m128i &a, __m128i &b,
                                              __m128i &c) {
  __m128i first = _mm_unpacklo_epi8(a, _mm_unpackhi_epi64(b, b));
  __m128i second = _mm_unpacklo_epi8(_mm_unpackhi_epi64(a, a), c);
  __m128i third = _mm_unpacklo_epi8(b, _mm_unpackhi_epi64(c, c));
  a = first;
  b = second;
  c = third;
}

// Sixteen pixels' bytes sorted by their place in the pixel: vector k holds
// byte k of each.
ILBM_SSE2_TARGET inline void sortedBytes(const uint8_t *pixels,
                                         __m128i sorted[3]) {
  const auto *source = reinterpret_cast<const __m128i *>(pixels);
  for (int32_t k = 0; k < 3; ++k) sorted[k] = _mm_loadu_si128(source + k);
  for (int32_t round = 0; round < 4; ++round)
    interleaveHalves(sorted[0], sorted[1], sorted[2]);
}

}  // namespace

// Sixty-four 24-bit columns at a time: the bytes sorted by their place in
// the pixel, then each byte of the pixel spread like 8-bit pixels.
ILBM_SSE2_TARGET int32_t spreadTrueColourGroupsSse2(const uint8_t *pixels,
                                                    int32_t groups,
                                                    uint8_t *const *planeRows) {
  int32_t g = 0;
  for (; g + kVectorGroups <= groups; g += kVectorGroups) {
    __m128i sorted[4][3];
    for (int32_t k = 0; k < 4; ++k)
      sortedBytes(pixels + 24 * g + 48 * k, sorted[k]);
    for (int32_t place = 0; place < 3; ++place) {
      Bytes64 bytes = reversedHalves(sorted[0][place], sorted[1][place],
                                     sorted[2][place], sorted[3][place]);
      for (int32_t plane = 23 - 8 * place; plane >= 16 - 8 * place; --plane)
        emitPlane(bytes, planeRows[plane] + g);
    }
  }
  return spreadTrueColourGroupsPortable(pixels, groups, planeRows, g);
}
#endif

namespace {

using GroupKernel = int32_t (*)(const uint8_t *, int32_t, uint8_t *const *);

// The whole-group kernel of the kernels chosen for 8 or 24 bits a pixel.
GroupKernel byteGroupKernel([[maybe_unused]] Kernels kernels, int32_t depth) {
#if ILBM_SSE2
  if (kernels == Kernels::sse2)
    return depth == 8 ? spreadByteGroupsSse2 : spreadTrueColourGroupsSse2;
#endif
  if (depth == 8)
    return [](const uint8_t *pixels, int32_t groups, uint8_t *const *rows) {
      return spreadByteGroupsPortable(pixels, groups, rows, 0);
    };
  return [](const uint8_t *pixels, int32_t groups, uint8_t *const *rows) {
    return spreadTrueColourGroupsPortable(pixels, groups, rows, 0);
  };
}

// Whole groups of eight columns at depths 2 to 7: eight pixels are exactly
// `depth` bytes, unpacked to one value a byte before the transpose.
int32_t spreadPackedGroups(int32_t depth, const uint8_t *pixels, int32_t groups,
                           uint8_t *const *planeRows) {
  uint64_t mask = (uint64_t{1} << depth) - 1;
  for (int32_t g = 0; g < groups; ++g) {
    uint64_t stream = bigEndianBytes(pixels + g * depth, depth);
    uint64_t values = 0;
    for (int32_t x = 0; x < 8; ++x)
      values = values << 8 | (stream >> depth * (7 - x) & mask);
    storePlanes(transposeBits(values), depth, 0, planeRows, g);
  }
  return groups;
}

// The columns after the whole groups, one bit at a time: the first bit of a
// pixel goes to its highest plane. A pixel cut off by the end of the stream
// keeps 0 in the planes it did not reach.
void spreadTail(int32_t depth, const uint8_t *pixels, int32_t pixelBytes,
                int32_t firstColumn, int32_t columns,
                uint8_t *const *planeRows) {
  int64_t bit = int64_t{firstColumn} * depth;
  int64_t bits = int64_t{pixelBytes} * 8;
  for (int32_t x = firstColumn; x < columns && bit < bits; ++x) {
    uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
    for (int32_t plane = depth - 1; plane >= 0 && bit < bits; --plane, ++bit)
      if (pixels[bit >> 3] & (0x80 >> (bit & 7)))
        planeRows[plane][x >> 3] |= mask;
  }
}

}  // namespace

void chunkyToPlanes(Kernels kernels, const ImageDescriptor *image,
                    const uint8_t *pixels, int32_t pixelBytes,
                    uint8_t *const *planeRows) {
  int32_t depth = image->bitsPerPixel;
  int32_t planeBytes = image->planeRowBytes;
  if (depth < 1 || planeBytes < 1 || pixelBytes < 1) return;
  // Each group of eight columns takes `depth` pixel bytes and fills one byte
  // of every plane row.
  int32_t fromPixels = pixelBytes / depth;
  int32_t whole = fromPixels < planeBytes ? fromPixels : planeBytes;
  int32_t groups = 0;
  if (depth == 1) {
    std::memcpy(planeRows[0], pixels, whole);  // plane 0 is the pixel bytes
    groups = whole;
  } else if (depth == 8 || depth == 24) {
    groups = byteGroupKernel(kernels, depth)(pixels, whole, planeRows);
  } else if (depth < 8) {
    groups = spreadPackedGroups(depth, pixels, whole, planeRows);
  }  // other depths are never written; the tail would still cover them
  // The kernels above store whole bytes; the tail only sets bits.
  for (int32_t plane = 0; plane < depth; ++plane)
    std::memset(planeRows[plane] + groups, 0, planeBytes - groups);
  spreadTail(depth, pixels, pixelBytes, groups * 8, planeBytes * 8, planeRows);
}

void chunkyToPlanes(const ImageDescriptor *image, const uint8_t *pixels,
                    int32_t pixelBytes, uint8_t *const *planeRows) {
  chunkyToPlanes(processorKernels(), image, pixels, pixelBytes, planeRows);
}
