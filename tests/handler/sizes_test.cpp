#include "protocol/sizes.h"

#include <gtest/gtest.h>

namespace {

TEST(Sizes, RowSizesFollowWidthAndDepth) {
  struct Case {
    int32_t width, bitsPerPixel, planeRow, pixelRow;
  } cases[] = {
      {1, 1, 2, 4},
      {16, 1, 2, 4},
      {17, 8, 4, 20},
      {17, 24, 4, 52},
      {320, 4, 40, 160},
      {0, 8, 0, 0},
      {65535, 24, 8192, 196608},  // widths past 32767 keep their true value
  };
  for (const Case &c : cases) {
    EXPECT_EQ(planeRowBytesFor(c.width), c.planeRow) << c.width;
    EXPECT_EQ(pixelRowBytesFor(c.width, c.bitsPerPixel), c.pixelRow) << c.width;
  }
  EXPECT_EQ(imageSizeFor(17, 10, 8), 200);
  EXPECT_FALSE(fitsInt32(imageSizeFor(64000, 64000, 24)));
}

}  // namespace
