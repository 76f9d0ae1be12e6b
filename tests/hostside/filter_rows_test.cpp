// The filter's packed index rows unpacked to a byte a pixel, for every
// depth and for widths that end inside a byte and inside a group of eight
// pixels: the same values as the plain bit-by-bit packing put there.
#include "hostside/driver/filter_rows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(FilterRows, UnpackedIndexesAreThePackedValues) {
  for (int32_t bits = 1; bits <= 8; ++bits)
    for (int32_t width : {1, 7, 8, 9, 16, 37, 64, 101}) {
      std::vector<uint8_t> values;
      uint32_t seed = 7u * uint32_t(bits) + uint32_t(width);
      for (int32_t x = 0; x < width; ++x) {
        seed = seed * 1103515245 + 12345;
        values.push_back(uint8_t((seed >> 16) & ((1u << bits) - 1)));
      }
      std::vector<uint8_t> packed(filterRowBytes(width, bits));
      ASSERT_TRUE(packIndexes(values.data(), bits, width, packed.data()));
      std::vector<uint8_t> unpacked(size_t(width) + 1, 0xee);
      unpackIndexes(packed.data(), bits, width, unpacked.data());
      EXPECT_EQ(unpacked.back(), 0xee) << "written past the row";
      unpacked.pop_back();
      EXPECT_EQ(unpacked, values) << bits << " bits, " << width << " pixels";
    }
}

}  // namespace
