// The vertical run-length decoder on hand-made VDAT data: each command
// kind, words and commands past the plane's end, data that ends early or
// whose count does not fit it; and its checking pass (no plane) agrees with
// decoding on every case.
#include "hostside/kinds/vertical_rle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct Case {
  const char *name;
  Bytes data;   // count u16, commands, words
  Bytes plane;  // 2 rows of 4 bytes: column 0 is bytes 0-1 and 4-5
  bool fills;
};

const Case kCases[] = {
    {"copies_then_repeat",  // -3: three words; 2: one word twice... of 4
     {0, 4, 0xfd, 1, 0xa1, 0xa2, 0xb1, 0xb2, 0xc1, 0xc2, 0, 2, 0xd1, 0xd2},
     {0xa1, 0xa2, 0xc1, 0xc2, 0xb1, 0xb2, 0xd1, 0xd2},
     true},
    {"counted_copy_and_counted_repeat",  // 0: n words; 1: n repeats
     {0, 4, 0, 1, 0, 1, 0xa1, 0xa2, 0, 3, 0xee, 0xff},
     {0xa1, 0xa2, 0xee, 0xff, 0xee, 0xff, 0xee, 0xff},
     true},
    {"words_past_the_plane_are_dropped",
     {0, 3, 100, 0x12, 0x34},
     {0x12, 0x34, 0x12, 0x34, 0x12, 0x34, 0x12, 0x34},
     true},
    {"data_ends_inside_a_copy",
     {0, 3, 0xfc, 1, 2, 3, 4, 5, 6},
     {1, 2, 5, 6, 3, 4, 0, 0},
     false},
    {"too_few_commands", {0, 3, 2, 9, 9}, {9, 9, 0, 0, 9, 9, 0, 0}, false},
    {"count_beyond_the_data", {0, 9, 2, 9, 9}, Bytes(8), false},
    {"no_room_for_the_count", {0}, Bytes(8), false},
    {"count_below_its_own_bytes", {0, 1, 4, 9, 9}, Bytes(8), false},
    {"counted_copy_without_its_count", {0, 3, 0}, Bytes(8), false},
    {"counted_copy_without_its_words",
     {0, 3, 0, 0, 4, 0xa1, 0xa2},
     {0xa1, 0xa2, 0, 0, 0, 0, 0, 0},
     false},
    {"counted_repeat_without_its_count", {0, 3, 1}, Bytes(8), false},
    {"counted_repeat_without_its_word", {0, 3, 1, 0, 4}, Bytes(8), false},
    {"repeat_without_its_word", {0, 3, 5}, Bytes(8), false},
    {"commands_after_a_full_plane_are_ignored",
     {0, 4, 4, 0xfe, 0x12, 0x34},
     {0x12, 0x34, 0x12, 0x34, 0x12, 0x34, 0x12, 0x34},
     true},
};

class VerticalRle : public testing::TestWithParam<Case> {};

TEST_P(VerticalRle, FillsThePlaneColumnByColumn) {
  const Case &c = GetParam();
  Bytes plane(8);
  EXPECT_EQ(
      decodeVerticalPlane(c.data.data(), c.data.size(), plane.data(), 4, 2),
      c.fills);
  EXPECT_EQ(plane, c.plane);
  EXPECT_EQ(decodeVerticalPlane(c.data.data(), c.data.size(), nullptr, 4, 2),
            c.fills);
}

INSTANTIATE_TEST_SUITE_P(Commands, VerticalRle, testing::ValuesIn(kCases),
                         [](const auto &info) { return info.param.name; });

// Planes taller and wider than the small cases, of heights that fill the
// decoder's bands of rows or stop inside one: every word, copied in one
// counted copy, lands at its column and row.
TEST(VerticalRlePlanes, EveryWordLandsAtItsColumnAndRow) {
  for (size_t height : {63, 64, 65, 200}) {
    const size_t columns = 5, rowBytes = 2 * columns;
    size_t count = columns * height;
    Bytes data = {0, 3, 0, uint8_t(count >> 8), uint8_t(count)};
    Bytes expected(rowBytes * height);
    for (size_t c = 0; c < columns; ++c)
      for (size_t y = 0; y < height; ++y) {
        uint8_t high = uint8_t(c), low = uint8_t(y);
        data.insert(data.end(), {high, low});
        expected[y * rowBytes + 2 * c] = high;
        expected[y * rowBytes + 2 * c + 1] = low;
      }
    Bytes plane(rowBytes * height);
    EXPECT_TRUE(decodeVerticalPlane(data.data(), data.size(), plane.data(),
                                    rowBytes, height));
    EXPECT_EQ(plane, expected) << height << " rows";
  }
}

// A chunk of more commands and words than the decoder's buffers hold, over
// more columns than it gathers at a time: one word a command, each column's
// words naming their column and row, read through a ChunkRead that is never
// asked for bytes outside the data; the same of a chunk cut short.
TEST(VerticalRlePlanes, ChunksLargerThanTheBuffersAreReadInPieces) {
  const size_t columns = 40, height = 1000, rowBytes = 2 * columns;
  const size_t words = columns * height, commands = 2 + words;
  Bytes data = {uint8_t(commands >> 8), uint8_t(commands)};
  data.insert(data.end(), words, 0xff);  // -1: one word copied
  Bytes expected(rowBytes * height);
  for (size_t c = 0; c < columns; ++c)
    for (size_t y = 0; y < height; ++y) {
      uint8_t high = uint8_t(c), low = uint8_t(y);
      data.insert(data.end(), {high, low});
      expected[y * rowBytes + 2 * c] = high;
      expected[y * rowBytes + 2 * c + 1] = low;
    }
  for (size_t cut : {size_t{0}, size_t{2 * height + 7}}) {
    size_t size = data.size() - cut;
    bool inside = true;
    ChunkRead read = [&](size_t at, uint8_t *out, size_t count) {
      inside = inside && at + count <= size;
      std::copy_n(data.data() + at, count, out);
    };
    Bytes plane(rowBytes * height);
    EXPECT_EQ(decodeVerticalPlane(read, size, plane.data(), rowBytes, height),
              cut == 0);
    EXPECT_EQ(decodeVerticalPlane(read, size, nullptr, rowBytes, height),
              cut == 0);
    EXPECT_TRUE(inside);
    // Cut short by a column and three and a half words: the last column
    // and the last four words of the one before stay cleared.
    Bytes want = expected;
    for (size_t y = 0; cut && y < height; ++y)
      for (size_t c : {columns - 2, columns - 1})
        if (c == columns - 1 || y >= height - 4)
          want[y * rowBytes + 2 * c] = want[y * rowBytes + 2 * c + 1] = 0;
    EXPECT_EQ(plane, want) << cut << " bytes cut";
  }
}

}  // namespace
