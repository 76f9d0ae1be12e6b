// The vertical run-length decoder on hand-made VDAT data: each command
// kind, runs that go on from one column into the next, empty commands,
// words and commands past the plane's end, and data that ends early or
// whose count does not fit it. Rows come one at a time.
#include "hostside/kinds/vertical_rle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct Case {
  const char *name;
  Bytes data;   // count u16, commands, words
  Bytes plane;  // 2 rows of 4 bytes: column 0 is bytes 0-1 and 4-5; none
                // when the data does not fill it
};

const Case kCases[] = {
    {"copies_then_repeat",  // -3: three words; 2: one word twice... of 4
     {0, 4, 0xfd, 1, 0xa1, 0xa2, 0xb1, 0xb2, 0xc1, 0xc2, 0, 2, 0xd1, 0xd2},
     {0xa1, 0xa2, 0xc1, 0xc2, 0xb1, 0xb2, 0xd1, 0xd2}},
    {"counted_copy_and_counted_repeat",  // 0: n words; 1: n repeats
     {0, 4, 0, 1, 0, 1, 0xa1, 0xa2, 0, 3, 0xee, 0xff},
     {0xa1, 0xa2, 0xee, 0xff, 0xee, 0xff, 0xee, 0xff}},
    {"repeat_into_the_next_column",  // 3: one word thrice; -1: one word
     {0, 4, 3, 0xff, 0xa1, 0xa2, 0xb1, 0xb2},
     {0xa1, 0xa2, 0xa1, 0xa2, 0xa1, 0xa2, 0xb1, 0xb2}},
    {"empty_commands_between_columns",  // -2; 0 of 0; 1 of 0 (its word); -2
     {0, 6, 0xfe, 0, 1,    0xfe, 0xa1, 0xa2, 0xb1, 0xb2,
      0, 0, 0,    0, 0xee, 0xee, 0xc1, 0xc2, 0xd1, 0xd2},
     {0xa1, 0xa2, 0xc1, 0xc2, 0xb1, 0xb2, 0xd1, 0xd2}},
    {"empty_run_inside_a_column",  // -1; 1 of 0 (its word); -3
     {0, 5, 0xff, 1, 0xfd, 0xa1, 0xa2, 0, 0, 0xee, 0xee, 0xb1, 0xb2, 0xc1, 0xc2,
      0xd1, 0xd2},
     {0xa1, 0xa2, 0xc1, 0xc2, 0xb1, 0xb2, 0xd1, 0xd2}},
    {"words_past_the_plane_are_dropped",
     {0, 3, 100, 0x12, 0x34},
     {0x12, 0x34, 0x12, 0x34, 0x12, 0x34, 0x12, 0x34}},
    {"commands_after_a_full_plane_are_ignored",
     {0, 4, 4, 0xfe, 0x12, 0x34},
     {0x12, 0x34, 0x12, 0x34, 0x12, 0x34, 0x12, 0x34}},
    {"data_ends_inside_a_copy", {0, 3, 0xfc, 1, 2, 3, 4, 5, 6}, {}},
    {"too_few_commands", {0, 3, 2, 9, 9}, {}},
    {"count_beyond_the_data", {0, 9, 2, 9, 9}, {}},
    {"no_room_for_the_count", {0}, {}},
    {"count_below_its_own_bytes", {0, 1, 4, 9, 9}, {}},
    {"counted_copy_without_its_count", {0, 3, 0}, {}},
    {"counted_copy_without_its_words", {0, 3, 0, 0, 4, 0xa1, 0xa2}, {}},
    {"counted_repeat_without_its_count", {0, 3, 1}, {}},
    {"counted_repeat_without_its_word", {0, 3, 1, 0, 4}, {}},
    {"repeat_without_its_word", {0, 3, 5}, {}},
    {"empty_run_without_its_word", {0, 4, 1, 4, 0, 0}, {}},
};

// The plane, in bands of `band` rows; nothing when the data does not fill
// it. The decoder is never to ask for bytes outside the data.
std::optional<Bytes> inBands(const Bytes &data, size_t rowBytes, size_t height,
                             size_t band) {
  ChunkRead read = [&data](size_t at, uint8_t *out, size_t count) {
    EXPECT_LE(at + count, data.size()) << "read past the data";
    std::copy_n(data.data() + at, std::min(count, data.size() - at), out);
  };
  VerticalPlane plane;
  if (!startVerticalPlane(read, data.size(), rowBytes, height, &plane))
    return std::nullopt;
  Bytes rows(rowBytes * height);
  for (size_t y = 0; y < height; y += band)
    nextVerticalRows(&plane, rows.data() + y * rowBytes,
                     std::min(band, height - y));
  return rows;
}

// The plane decoded whole, which a row at a time and bands of three must
// give too: each column goes on where the band before left it.
std::optional<Bytes> decoded(const Bytes &data, size_t rowBytes,
                             size_t height) {
  std::optional<Bytes> whole = inBands(data, rowBytes, height, height);
  for (size_t band : {1, 3})
    EXPECT_EQ(inBands(data, rowBytes, height, band), whole) << band;
  return whole;
}

class VerticalRle : public testing::TestWithParam<Case> {};

TEST_P(VerticalRle, FillsThePlaneColumnByColumn) {
  const Case &c = GetParam();
  std::optional<Bytes> plane = decoded(c.data, 4, 2);
  EXPECT_EQ(plane.value_or(Bytes{}), c.plane);
}

INSTANTIATE_TEST_SUITE_P(Commands, VerticalRle, testing::ValuesIn(kCases),
                         [](const auto &info) { return info.param.name; });

// Each word names its column and row: the plane of `columns` x `height`
// words, and its words column by column.
struct NumberedPlane {
  Bytes words, plane;
};

NumberedPlane numbered(size_t columns, size_t height) {
  NumberedPlane n;
  size_t rowBytes = 2 * columns;
  n.plane.resize(rowBytes * height);
  for (size_t c = 0; c < columns; ++c)
    for (size_t y = 0; y < height; ++y) {
      uint8_t high = uint8_t(c), low = uint8_t(y);
      n.words.insert(n.words.end(), {high, low});
      n.plane[y * rowBytes + 2 * c] = high;
      n.plane[y * rowBytes + 2 * c + 1] = low;
    }
  return n;
}

// Planes of several heights, every word in one counted copy: each lands at
// its column and row.
TEST(VerticalRlePlanes, EveryWordLandsAtItsColumnAndRow) {
  for (size_t height : {1, 63, 64, 65, 200}) {
    const size_t columns = 5;
    NumberedPlane n = numbered(columns, height);
    size_t count = columns * height;
    Bytes data = {0, 3, 0, uint8_t(count >> 8), uint8_t(count)};
    data.insert(data.end(), n.words.begin(), n.words.end());
    EXPECT_EQ(decoded(data, 2 * columns, height).value_or(Bytes{}), n.plane)
        << height << " rows";
  }
}

// As many commands as a chunk can hold less a few, one word each, over 40
// columns of more words than a column's window holds: every column starts
// in its own command and reads its words in pieces; the same chunk cut
// short by one word is refused.
TEST(VerticalRlePlanes, ManyCommandsOverManyColumns) {
  const size_t columns = 40, height = 1600, words = columns * height;
  const size_t commands = 2 + words;  // 64002, below the count's limit
  NumberedPlane n = numbered(columns, height);
  Bytes data = {uint8_t(commands >> 8), uint8_t(commands)};
  data.insert(data.end(), words, 0xff);  // -1: one word copied
  data.insert(data.end(), n.words.begin(), n.words.end());
  EXPECT_EQ(decoded(data, 2 * columns, height).value_or(Bytes{}), n.plane);
  data.resize(data.size() - 2);
  EXPECT_FALSE(decoded(data, 2 * columns, height));
}

}  // namespace
