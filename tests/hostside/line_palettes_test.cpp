// The per-line palette chunks parsed from hand-made data: where each
// change lands, and chunks that end early, lie about their sizes or code
// their bits wrongly, which give the changes found before the fault and
// never more than their bytes hold. (The pixels every host shows for them
// are in tests/hosts.)
#include "hostside/kinds/line_palettes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/line_palette_files.h"

namespace {

// Each change as row, register and red, in order.
struct Landed {
  int32_t row;
  uint16_t reg;
  uint8_t red;
  bool operator==(const Landed &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Landed &l) {
  return out << "{row " << l.row << ", reg " << l.reg << ", red " << int(l.red)
             << "}";
}

constexpr size_t kChunkHeader = 8;

// The chunk's data parsed for a picture of `height` rows.
std::vector<Landed> landed(const Bytes &chunk, int32_t height,
                           bool interlaced = false) {
  std::string id(chunk.begin(), chunk.begin() + 4);
  Bytes data(chunk.begin() + kChunkHeader, chunk.end());
  uint32_t size = uint32_t(chunk[4]) << 24 | uint32_t(chunk[5]) << 16 |
                  uint32_t(chunk[6]) << 8 | chunk[7];
  data.resize(size);  // without the pad byte
  LinePalettes lines = linePalettesOf(lineChunkOf(id), data.data(), data.size(),
                                      height, interlaced);
  EXPECT_EQ(lines.rowEnds.size(), size_t(height));
  std::vector<Landed> out;
  for (int32_t y = 0; y < height; ++y) {
    std::vector<Rgb> palette(256, Rgb{1, 1, 1});
    applyRowChanges(lines, y, palette);
    for (size_t r = 0; r < palette.size(); ++r)
      if (!(palette[r] == Rgb{1, 1, 1}))
        out.push_back({y, uint16_t(r), palette[r].red});
  }
  return out;
}

// The chunk's data cut to `size` bytes, the chunk header saying so.
Bytes cut(const Bytes &chunk, size_t size) {
  Bytes data(chunk.begin() + kChunkHeader,
             chunk.begin() + long(kChunkHeader + size));
  return join({text(std::string(chunk.begin(), chunk.begin() + 4)),
               be32(uint32_t(size)), data});
}

const std::vector<LineChange> kChanges = {{0, 1, 0x11, 0, 0},
                                          {0, 20, 0x22, 0, 0},
                                          {2, 1, 0x33, 0, 0},
                                          {3, 7, 0x44, 0, 0}};

TEST(LinePalettes, ChangesLandOnTheirRowsOnly) {
  std::vector<Landed> expected = {
      {0, 1, 0x11}, {0, 20, 0x22}, {2, 1, 0x33}, {3, 7, 0x44}};
  for (PchgLines lines : {PchgLines::Small, PchgLines::Big})
    for (bool huffman : {false, true})
      EXPECT_EQ(landed(pchgChunk(0, 4, kChanges, lines, huffman), 4), expected)
          << int(lines) << huffman;
  // Lines above the picture land on its first row, those below it nowhere.
  std::vector<LineChange> around = {{-3, 2, 0x55, 0, 0},
                                    {-1, 3, 0x66, 0, 0},
                                    {1, 4, 0x77, 0, 0},
                                    {2, 5, 0x88, 0, 0}};
  EXPECT_EQ(landed(pchgChunk(-3, 6, around, PchgLines::Small, false), 2),
            (std::vector<Landed>{{0, 2, 0x55}, {0, 3, 0x66}, {1, 4, 0x77}}));
}

TEST(LinePalettes, RowTablesGiveEveryRegisterOfTheirRows) {
  RowTables two = {std::vector<uint16_t>(16, 0x100),
                   std::vector<uint16_t>(16, 0x200)};
  auto rows = [](const std::vector<Landed> &all) {
    std::vector<int32_t> out;
    for (const Landed &l : all)
      if (l.reg == 0) out.push_back(l.row);
    return out;
  };
  // A SHAM of too few palettes: every two rows when interlaced, else the
  // rows past its last keep it.
  EXPECT_EQ(rows(landed(rowTableChunk("SHAM", two), 4, true)),
            (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(rows(landed(rowTableChunk("SHAM", two), 4, false)),
            (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(rows(landed(rowTableChunk("SHAM", two), 2, true)),
            (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(landed(rowTableChunk("SHAM", two), 1).size(), 16u);
  // 32 registers a CTBL row only where every row has them.
  RowTables wide(2, std::vector<uint16_t>(32, 0x300));
  EXPECT_EQ(landed(rowTableChunk("CTBL", wide), 2).size(), 64u);
  EXPECT_EQ(landed(rowTableChunk("BEAM", wide), 3).size(), 16u * 3);
}

struct Damaged {
  const char *name;
  Bytes chunk;
  size_t changes;  // landed
};

// Sets the 32-bit word at `at` of a chunk's data.
Bytes withWord(Bytes chunk, size_t at, uint32_t word) {
  for (size_t i = 0; i < 4; ++i)
    chunk[kChunkHeader + at + i] = uint8_t(word >> (24 - 8 * i));
  return chunk;
}

std::vector<Damaged> damaged() {
  Bytes small = pchgChunk(0, 4, kChanges, PchgLines::Small, false);
  Bytes big = pchgChunk(0, 4, kChanges, PchgLines::Big, false);
  Bytes huffman = pchgChunk(0, 4, kChanges, PchgLines::Small, true);
  Bytes huffmanTreeOnly = withWord(huffman, 20, 0x7FFFFFFF);
  Bytes lyingCounts = small;
  lyingCounts[kChunkHeader + 6] = 0xFF;  // LineCount 65535 and more
  Bytes noFlags = small;
  noFlags[kChunkHeader + 3] = 0;
  Bytes badCoding = small;
  badCoding[kChunkHeader + 1] = 2;
  // A tree whose root steps back past its start.
  Bytes wildTree = join({text("PCHG"), be32(20 + 8 + 2 + 4),
                         Bytes(huffman.begin() + 8, huffman.begin() + 28),
                         be32(2), be32(1000), be16(0x8000), be32(0xFFFFFFFF)});
  Bytes sham = rowTableChunk("SHAM", RowTables(3, std::vector<uint16_t>(16)));
  std::vector<LineChange> pastThePalette = kChanges;
  pastThePalette.push_back({3, 300, 0x55, 0, 0});
  return {
      {"small_cut_in_a_line", cut(small, 20 + 4 + 2 + 2), 1},
      {"small_cut_in_its_counts", cut(small, 20 + 4 + 1), 0},
      {"big_cut_in_a_change", cut(big, 20 + 4 + 2 + 6 + 3), 1},
      {"header_alone", cut(small, 20), 0},
      {"header_cut", cut(small, 19), 0},
      {"mask_cut", cut(small, 22), 0},
      {"mask_alone", cut(small, 24), 0},
      {"line_count_lies", lyingCounts, 0},
      {"no_line_kind", noFlags, 0},
      {"unknown_coding", badCoding, 0},
      {"huffman_size_lies", withWord(huffman, 24, 0xFFFFFFFF), 4},
      {"huffman_sizes_cut", cut(huffman, 24), 0},
      {"huffman_no_tree", withWord(huffman, 20, 1), 0},
      {"huffman_tree_past_the_end", huffmanTreeOnly, 0},
      {"huffman_bits_cut", cut(huffman, huffman.size() - kChunkHeader - 4), 2},
      {"huffman_tree_wild", wildTree, 0},
      {"huffman_steps_before_the_tree", withWord(wildTree, 30, 0), 0},
      {"big_register_past_the_palette",
       pchgChunk(0, 4, pastThePalette, PchgLines::Big, false), 4},
      {"sham_empty", cut(sham, 0), 0},
      {"sham_version_alone", cut(sham, 2), 0},
      {"sham_cut_in_a_table", cut(sham, 2 + 32 + 31), 16},
  };
}

std::ostream &operator<<(std::ostream &out, const Damaged &d) {
  return out << d.name;
}

class LinePalettesDamaged : public testing::TestWithParam<Damaged> {};

TEST_P(LinePalettesDamaged, KeepTheChangesBeforeTheFault) {
  EXPECT_EQ(landed(GetParam().chunk, 4).size(), GetParam().changes);
}

INSTANTIATE_TEST_SUITE_P(Chunks, LinePalettesDamaged,
                         testing::ValuesIn(damaged()),
                         [](const auto &info) { return info.param.name; });

}  // namespace
