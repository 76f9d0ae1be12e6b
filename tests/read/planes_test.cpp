// Bitplanes to packed pixels, against the bit-by-bit reading of the stored
// row and a few rows worked out by hand.
#include "read/planes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "protocol/sizes.h"
#include "read/read_state.h"
#include "support/ilbm_pictures.h"

namespace {

// A stored row and the tables over it, as the body decoder sees them.
struct PlaneRows {
  PlaneRows(const Bytes &storedRow, int planes, int width)
      : row(storedRow), image{} {
    state.bmhd.nPlanes = static_cast<uint8_t>(planes);
    image.state = &state;
    image.width = width;
    image.planeRowBytes = planeRowBytesFor(width);
    for (int p = 0; p < planes; ++p)
      rows.push_back(row.data() + p * image.planeRowBytes);
  }
  Bytes convert(int32_t length) {
    Bytes out(length, 0xee);
    planesToChunky(&image, out.data(), length, rows.data());
    return out;
  }

  Bytes row;
  IlbmReadState state{};
  ImageDescriptor image;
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

TEST(PlanesToChunky, RowsWorkedOutByHand) {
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

TEST(PlanesToChunky, EveryDepthAndWidthMatchesTheBitStream) {
  std::srand(7);
  for (int planes : {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 24, 32}) {
    for (int width : {1, 7, 10, 16, 17, 33, 100}) {
      int32_t planeRowBytes = planeRowBytesFor(width);
      Bytes row(planes * planeRowBytes);
      for (uint8_t &b : row) b = static_cast<uint8_t>(std::rand());
      // The host's row, and rows cut shorter or running longer than the
      // planes can fill.
      int32_t rowBytes = int32_t(pixelRowBytesFor(width, planes));
      for (int32_t length : {rowBytes, rowBytes / 2 + 1, rowBytes + 9}) {
        PlaneRows rows(row, planes, width);
        EXPECT_EQ(rows.convert(length),
                  bitByBit(row, planes, planeRowBytes, length))
            << planes << " planes, width " << width << ", length " << length;
      }
    }
  }
}

}  // namespace
