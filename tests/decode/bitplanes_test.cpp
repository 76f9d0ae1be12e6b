// Bitplanes to packed pixels, against the bit-by-bit reading of the stored
// row and a few rows worked out by hand.
#include "decode/bitplanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

#include "protocol/sizes.h"
#include "support/ilbm_pictures.h"
#include "support/vector_kernels.h"

namespace {

// A stored row and the table of its plane rows, as the decoders see them.
struct PlaneRows {
  PlaneRows(const Bytes &storedRow, int planes, int width)
      : row(storedRow), planes(planes), columns(planeRowBytesFor(width)) {
    for (int p = 0; p < planes; ++p) rows.push_back(row.data() + p * columns);
  }
  Bytes convert(int32_t length) { return convert(processorKernels(), length); }
  Bytes convert(Kernels kernels, int32_t length) {
    Bytes out(length, 0xee);
    planesToPacked(kernels, rows.data(), planes, columns, out.data(), length);
    return out;
  }
  Bytes convertToBytes(Kernels kernels, int32_t length) {
    Bytes out(length, 0xee);
    planesToValues(kernels, rows.data(), planes, columns, out.data(), length);
    return out;
  }

  Bytes row;
  int planes;
  int32_t columns;
  std::vector<uint8_t *> rows;
};

// The conversion read literally: every bit position of the plane rows is a
// pixel, its bits from the top plane down appended to an MSB-first stream.
Bytes bitByBit(const Bytes &row, int planes, int planeRowBytes,
               int32_t length) {
  Bytes out(length, 0);
  int64_t bit = 0;
  for (int x = 0; x < 8 * planeRowBytes; ++x)
    for (int p = planes - 1; p >= 0; --p, ++bit) {
      if (bit >= 8 * int64_t{length}) return out;
      int value = (row[p * planeRowBytes + x / 8] >> (7 - x % 8)) & 1;
      if (value) out[bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
    }
  return out;
}

TEST(PlanesToPacked, RowsWorkedOutByHand) {
  {
    PlaneRows one({0x80, 0x01}, 1, 16);
    Bytes out = one.convert(4);
    EXPECT_EQ(out, (Bytes{0x80, 0x01, 0, 0}));
  }
  {
    // Pixel 0 set in planes 0 and 3: value 9 in the first high nibble.
    PlaneRows four({0x80, 0, 0, 0, 0, 0, 0x80, 0}, 4, 16);
    EXPECT_EQ(four.convert(8)[0], 0x90);
  }
  {
    // All red planes (0 to 7) set for pixel 0: blue, green, red = 0, 0, 255.
    Bytes row(24 * 2, 0);
    for (int p = 0; p < 8; ++p) row[p * 2] = 0x80;
    PlaneRows deep(row, 24, 16);
    Bytes out = deep.convert(48);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 6), (Bytes{0, 0, 255, 0, 0, 0}));
  }
  {
    // Width 10 with 8 planes: bytes 10 and 11 take filler pixels 10 and 11.
    std::vector<uint32_t> pixels(16);
    for (uint32_t x = 0; x < 16; ++x) pixels[x] = 0x10 + x;
    PlaneRows eight(planarRow(pixels, 8), 8, 10);
    Bytes out = eight.convert(12);
    for (int x = 0; x < 12; ++x) EXPECT_EQ(out[x], 0x10 + x) << x;
  }
}

// On every kernel choice the processor can run: the portable kernels on
// every build, the SSE2 ones where the build and the processor have them.
TEST(PlanesToPacked, EveryDepthAndWidthMatchesTheBitStream) {
  std::srand(7);
  for (Kernels kernels : kernelsToTest())
    for (int planes : {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 24, 32}) {
      for (int width : {1, 7, 10, 16, 17, 33, 63, 64, 65, 100, 128, 300}) {
        int32_t planeRowBytes = planeRowBytesFor(width);
        Bytes row(planes * planeRowBytes);
        for (uint8_t &b : row) b = static_cast<uint8_t>(std::rand());
        // The host's row, and rows cut shorter or running longer than the
        // planes can fill.
        int32_t rowBytes = int32_t(pixelRowBytesFor(width, planes));
        for (int32_t length : {rowBytes, rowBytes / 2 + 1, rowBytes + 9}) {
          PlaneRows rows(row, planes, width);
          EXPECT_EQ(rows.convert(kernels, length),
                    bitByBit(row, planes, planeRowBytes, length))
              << kernelsName(kernels) << ", " << planes << " planes, width "
              << width << ", length " << length;
        }
      }
    }
}

// HAM codes: one byte a pixel, plane p in bit p, of at most 8 planes;
// bytes past the plane rows' pixels are 0.
TEST(PlanesToValues, EveryPixelTakesItsPlanesBits) {
  std::mt19937 random(3);
  for (Kernels kernels : kernelsToTest())
    for (int planes : {1, 5, 6, 7, 8})
      for (int width : {1, 16, 100, 128, 129, 300}) {
        int32_t planeRowBytes = planeRowBytesFor(width);
        Bytes row(static_cast<size_t>(planes * planeRowBytes));
        for (uint8_t &b : row) b = static_cast<uint8_t>(random());
        for (int32_t length :
             {8 * planeRowBytes, width, 8 * planeRowBytes + 5}) {
          Bytes expected(static_cast<size_t>(length), 0);
          for (int32_t x = 0; x < std::min(length, 8 * planeRowBytes); ++x)
            for (int p = 0; p < planes; ++p)
              expected[x] |= static_cast<uint8_t>(
                  (row[p * planeRowBytes + x / 8] >> (7 - x % 8) & 1) << p);
          PlaneRows rows(row, planes, width);
          EXPECT_EQ(rows.convertToBytes(kernels, length), expected)
              << kernelsName(kernels) << ", " << planes << " planes, width "
              << width << ", length " << length;
        }
      }
}

// The vector kernels against their portable twins, on widths around the 16
// columns (128 pixels) a vector step takes and outputs cut short anywhere:
// the same bytes written, the same count answered, nothing written beyond
// the output (a row with room for the last block's overrun, and one
// without).
TEST(PlanesToPacked, VectorKernelsMatchThePortableOnes) {
  using Kernel = std::function<int32_t(const uint8_t *const *, int32_t,
                                       uint8_t *, int32_t)>;
  struct Twins {
    const char *name;
    int planes;
    int bytesPerPixel;
    Kernel portable, vector;
  };
  std::vector<Twins> twins;
#if ILBM_SSE2
  for (int planes : {1, 6, 7, 8})
    twins.push_back(
        {"plane bytes", planes, 1,
         [planes](const uint8_t *const *r, int32_t c, uint8_t *o, int32_t n) {
           return planeBytesPortable(r, planes, c, o, n, 0);
         },
         [planes](const uint8_t *const *r, int32_t c, uint8_t *o, int32_t n) {
           return planeBytesSse2(r, planes, c, o, n);
         }});
  twins.push_back({"true colour", 24, 3,
                   [](const uint8_t *const *r, int32_t c, uint8_t *o,
                      int32_t n) { return trueColourPortable(r, c, o, n, 0); },
                   trueColourSse2});
#else
  GTEST_SKIP() << "built without vector kernels";
#endif
  if (processorKernels() != Kernels::sse2)
    GTEST_SKIP() << "this processor has no SSE2";
  std::mt19937 random(11);
  for (const Twins &t : twins)
    for (int width : {8, 127, 128, 129, 256, 300, 513}) {
      int32_t planeRowBytes = planeRowBytesFor(width);
      Bytes row(static_cast<size_t>(t.planes * planeRowBytes));
      for (uint8_t &b : row) b = static_cast<uint8_t>(random());
      PlaneRows rows(row, t.planes, width);
      int32_t full = 8 * planeRowBytes * t.bytesPerPixel;
      for (int32_t length :
           {full + 2, full, full - 1, full - 3, full / 2 + 5, 7}) {
        Bytes a(static_cast<size_t>(full + 16), 0xee), b = a;
        int32_t na =
            t.portable(rows.rows.data(), planeRowBytes, a.data(), length);
        int32_t nb =
            t.vector(rows.rows.data(), planeRowBytes, b.data(), length);
        EXPECT_EQ(na, nb) << t.name << ", width " << width << ", " << length;
        // Bytes between the count and length are scratch (planesToPacked
        // clears them); beyond length nothing is written.
        if (nb < length) std::fill(b.begin() + nb, b.begin() + length, 0xee);
        EXPECT_EQ(a, b) << t.name << ", width " << width << ", " << length;
      }
    }
}

}  // namespace
