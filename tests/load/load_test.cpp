// fltLoad end to end through the kernel: the callback sequence, the pixels
// and palette the host gets, early stops and damaged files.
#include <gtest/gtest.h>

#include <vector>

#include "support/ilbm_pictures.h"
#include "support/load_harness.h"
#include "support/temp_dir.h"
#include "vxkernel/vxkernel.h"

namespace {

// Rows of pixel values and the BODY that stores them.
using Rows = std::vector<std::vector<uint32_t>>;

// Each row is laid out and packed on its own, so no packed run crosses into the next row, and the
// body of the first rows is a prefix of the body of them all. The truncation test relies on that.
// An empty row list gives an empty body.
Bytes bodyOf(const Rows &rows, int planes, bool packed, bool masked = false) {
  Bytes body;
  for (const auto &row : rows) {
    // The mask row is as long as one plane's row, rounded up to whole 16-bit words: 5 pixels take
    // (5 + 15) / 16 * 2 = 2 bytes.
    Bytes mask = masked ? Bytes((row.size() + 15) / 16 * 2, 0xff) : Bytes{};
    Bytes stored = planarRow(row, planes, mask);
    Bytes coded = packed ? packByteRun1(stored) : stored;
    body.insert(body.end(), coded.begin(), coded.end());
  }
  return body;
}

// A file in its own directory, and the counts a load must leave as they were.
struct Fixture {
  // Members are initialised in declaration order, so dir must stay above path, which is built from
  // it. Both counts are taken before this body writes the file.
  explicit Fixture(const Bytes &bytes) : path(dir.file("p.iff")) {
    writeFileBytes(path, bytes);
  }
  void expectNothingLeft(const char *what) const {
    // The comparison is with the counts at construction, not with zero, so whatever was live
    // before the fixture does not fail the test.
    EXPECT_EQ(vxLiveAllocations(), live) << what;
    EXPECT_EQ(vxOpenHandles(), open) << what;
  }
  TempDir dir;
  std::string path;
  int32_t live = vxLiveAllocations();
  int32_t open = vxOpenHandles();
};

// Callers work out rowBytes by hand: the bits of one delivered row in bytes, rounded up to a
// multiple of four. 9 pixels of 4 bits fill 5 bytes, hence 8.
LoadResult load(const Fixture &f, int32_t rowBytes, int32_t page = 1) {
  LoadSettings settings;
  settings.rowBytes = rowBytes;
  settings.page = page;
  return loadPicture(f.path, settings);
}

// The rows use all sixteen values of a 4-bit pixel, and the odd width leaves half of the last
// pixel byte unused.
const Rows kThreeRows = {{0, 1, 2, 3, 4, 5, 6, 7, 8},
                         {9, 10, 11, 12, 13, 14, 15, 0, 1},
                         {15, 15, 15, 15, 15, 15, 15, 15, 15}};

// A 4-bit pixel row of 9 pixels as the host gets it: 8 bytes, filler 0.
Bytes nibbles(const std::vector<uint32_t> &row) {
  // Even pixels go to the high half of a byte, odd ones to the low half. The first of kThreeRows
  // becomes 01 23 45 67 80 in hex, then three zero bytes.
  Bytes out(8, 0);
  for (size_t x = 0; x < row.size(); ++x)
    out[x / 2] |= static_cast<uint8_t>(row[x] << (x % 2 ? 0 : 4));
  return out;
}

TEST(Load, StripsArriveInOrderWithTheirFlags) {
  for (bool packed : {false, true}) {
    Fixture f(ilbmForm(pictureFields(9, 3, 4, packed), {cmap(colourRamp(16))},
                       bodyOf(kThreeRows, 4, packed)));
    LoadResult r = load(f, 8);
    ASSERT_EQ(r.status, STATUS_OK) << packed;
    ASSERT_EQ(r.strips.size(), 3u);
    // Bits 0x3 are set on all three strips, 0x4 is added on the first and 0x8 on the last.
    const int32_t flags[] = {0x7, 0x3, 0xb};
    for (int32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(r.strips[i].firstRow, i);
      EXPECT_EQ(r.strips[i].rowCount, 1);
      EXPECT_EQ(r.strips[i].flags, flags[i]);
      EXPECT_TRUE(r.strips[i].argumentsPassed);
      EXPECT_EQ(r.strips[i].pixels, nibbles(kThreeRows[i])) << i;
    }
    EXPECT_EQ(r.colorOrder, 0);
    EXPECT_EQ(r.orientation, 1);
    ASSERT_EQ(r.palette.size(), 16u);
    EXPECT_EQ(r.palette[1].red, 8);  // colourRamp: red 7i + 1
    f.expectNothingLeft("three rows");
  }
}

TEST(Load, SingleRowIsFirstAndLast) {
  Fixture f(ilbmForm(pictureFields(9, 1, 4, 0), {},
                     bodyOf({kThreeRows[0]}, 4, false)));
  LoadResult r = load(f, 8);
  ASSERT_EQ(r.status, STATUS_OK);
  ASSERT_EQ(r.strips.size(), 1u);
  // The lone strip carries both end marks: 0x7 | 0xb = 0xf.
  EXPECT_EQ(r.strips[0].flags, 0xf);
}

TEST(Load, PicturesOfEveryKind) {
  // 24 planes: red 0x10 + x, green 0x80, blue 0xf0 - x, delivered blue first.
  std::vector<uint32_t> deep;
  for (uint32_t x = 0; x < 3; ++x)
    deep.push_back((0xf0 - x) << 16 | 0x80 << 8 | (0x10 + x));
  // HAM6 codes: palette 1, then red 0xa, then blue 0x3.
  std::vector<uint32_t> ham = {0x01, 0x2a, 0x13};
  Bytes ramp = colourRamp(16);
  std::vector<uint32_t> masked = {1, 0, 1, 1, 0};
  struct Case {
    const char *name;
    Bytes file;
    int32_t rowBytes;
    Bytes pixels;
    int32_t colorOrder;
    size_t paletteCount;
  } cases[] = {
      {"24 planes",
       ilbmForm(pictureFields(3, 1, 24, 1), {}, bodyOf({deep}, 24, true)),
       12,
       {0xf0, 0x80, 0x10, 0xef, 0x80, 0x11, 0xee, 0x80, 0x12, 0, 0, 0},
       1,
       0},
      {"HAM6 with CMAP",
       ilbmForm(pictureFields(3, 1, 6, 1), {cmap(ramp), camg(0x800)},
                bodyOf({ham}, 6, true)),
       12,
       {8, 15, 252, 0xa8, 15, 252, 0xa8, 15, 0x3c, 0, 0, 0},
       0,
       16},
      // No places to write, and none read (the HAM tables hold none).
      {"HAM6 of no pixels",
       ilbmForm(pictureFields(0, 1, 6, 1), {cmap(ramp), camg(0x800)}, {}),
       0,
       {},
       0,
       16},
      {"gray, masked",
       ilbmForm(pictureFields(5, 1, 1, 1, 1), {},
                bodyOf({masked}, 1, true, true)),
       4,
       {0xb0, 0, 0, 0},
       2,
       2},
      {"Half-Brite gets 64 colours",
       ilbmForm(pictureFields(2, 1, 6, 0), {cmap(ramp), camg(0x80)},
                bodyOf({{1, 33}}, 6, false)),
       4,
       {0x06, 0x10, 0, 0},  // 000001 100001, then filler
       0,
       64},
  };
  for (const Case &c : cases) {
    Fixture f(c.file);
    LoadResult r = load(f, c.rowBytes);
    ASSERT_EQ(r.status, STATUS_OK) << c.name;
    ASSERT_EQ(r.strips.size(), 1u) << c.name;
    EXPECT_EQ(r.strips[0].pixels, c.pixels) << c.name;
    EXPECT_EQ(r.colorOrder, c.colorOrder) << c.name;
    EXPECT_EQ(r.palette.size(), c.paletteCount) << c.name;
    f.expectNothingLeft(c.name);
  }
}

TEST(Load, WideMaskedRowsLongerThanTheirBlock) {
  // One plane and a mask, 2100 pixels of noise in literal records: each coded
  // row is longer than the block read for it.
  Rows rows(2, std::vector<uint32_t>(2100));
  // The top bit of the generator is used because its lowest bit merely alternates: an odd
  // multiplier plus 1 flips it at each step. Unsigned overflow wraps, so the noise is the same on
  // each run.
  uint32_t seed = 99;
  for (auto &row : rows)
    for (uint32_t &pixel : row) pixel = (seed = seed * 69069 + 1) >> 31;
  Bytes body;
  for (const auto &row : rows) {
    // 2100 pixels take 132 words, so plane and mask are 264 bytes each. A literal record holds at
    // most 128 bytes, so the 528 bytes need at least five record headers on top.
    Bytes coded = literalByteRun1(planarRow(row, 1, Bytes(264, 0xff)));
    body.insert(body.end(), coded.begin(), coded.end());
  }
  Fixture f(ilbmForm(pictureFields(2100, 2, 1, 1, 1), {}, body));
  LoadResult r = load(f, 264);
  ASSERT_EQ(r.status, STATUS_OK);
  ASSERT_EQ(r.strips.size(), 2u);
  // The expected row is built without a mask: the host gets the 264 bytes of the plane alone.
  for (size_t y = 0; y < 2; ++y)
    EXPECT_EQ(r.strips[y].pixels, planarRow(rows[y], 1)) << y;
}

TEST(Load, PageOfACat) {
  Bytes contents = text("ILBM");
  for (uint32_t value : {3, 5, 9}) {
    Bytes page = ilbmForm(pictureFields(9, 1, 4, 1), {},
                          bodyOf({std::vector<uint32_t>(9, value)}, 4, true));
    contents.insert(contents.end(), page.begin(), page.end());
  }
  Fixture f(chunk("CAT ", contents));
  LoadResult r = load(f, 8, 2);
  ASSERT_EQ(r.status, STATUS_OK);
  ASSERT_EQ(r.strips.size(), 1u);
  // Pages count from 1, so page 2 holds the value 5, two pixels to a byte. Page 1 would give 0x33
  // and page 3 0x99.
  EXPECT_EQ(r.strips[0].pixels[0], 0x55);
  // With no CMAP the colour order is 2, as in the masked gray case, and the palette still has an
  // entry for each of the 16 values.
  EXPECT_EQ(r.colorOrder, 2);
  EXPECT_EQ(r.palette.size(), 16u);
}

// A BODY's size is not what its rows are read by: one of 2^31 - 1 (made
// even, a step past the end of the file, not a negative one) whose rows are
// there loads as the picture of a true size does.
TEST(Load, BodyOfSize2To31Minus1IsRead) {
  for (bool packed : {false, true}) {
    Bytes body = bodyOf(kThreeRows, 4, packed);
    BmhdFields fields = pictureFields(9, 3, 4, packed);
    Fixture exact(ilbmForm(fields, {}, body));
    Fixture huge(
        group("FORM", "ILBM",
              {bmhd(fields), chunkWithSize("BODY", 0x7fffffffu, body)}));
    LoadResult want = load(exact, 8), got = load(huge, 8);
    ASSERT_EQ(got.status, STATUS_OK) << packed;
    ASSERT_EQ(got.strips.size(), want.strips.size()) << packed;
    for (size_t row = 0; row < want.strips.size(); ++row)
      EXPECT_EQ(got.strips[row].pixels, want.strips[row].pixels) << row;
  }
}

TEST(Load, CallbackStopsTheLoad) {
  Fixture f(
      ilbmForm(pictureFields(9, 3, 4, 1), {}, bodyOf(kThreeRows, 4, true)));
  // The callback's answer must come back unchanged, be it zero, negative or positive. Rows count
  // from 0, so stopping at row 1 leaves two strips delivered and the third row unsent.
  for (int32_t answer : {0, -500, 2}) {
    LoadSettings settings;
    settings.rowBytes = 8;
    settings.stopAtRow = 1;
    settings.stopAnswer = answer;
    LoadResult r = loadPicture(f.path, settings);
    EXPECT_EQ(r.status, answer);
    EXPECT_EQ(r.strips.size(), 2u);
    f.expectNothingLeft("early stop");
  }
}

TEST(Load, TruncatedBodyFailsAfterTheRowsItHolds) {
  for (bool packed : {false, true}) {
    Bytes body = bodyOf(kThreeRows, 4, packed);
    Bytes first = bodyOf({kThreeRows[0]}, 4, packed);
    // The first row and one byte of the second.
    body.resize(first.size() + 1);
    Fixture f(ilbmForm(pictureFields(9, 3, 4, packed), {}, body));
    LoadResult r = load(f, 8);
    EXPECT_EQ(r.status, STATUS_BAD_FORMAT) << packed;
    EXPECT_EQ(r.strips.size(), 1u) << packed;
    f.expectNothingLeft("truncated");
  }
}

TEST(Load, RefusedBeforeAnyRow) {
  struct Case {
    const char *name;
    Bytes file;
    bool nullName;
    bool missing;
    int32_t status;
  } cases[] = {
      {"LIST", group("LIST", "ILBM", {}), false, false, STATUS_BAD_FORMAT},
      {"too wide", ilbmForm(pictureFields(64001, 1, 1, 0), {}, {}), false,
       false, STATUS_BAD_FORMAT},
      {"missing file", {}, false, true, STATUS_OPEN_FAILED},
      {"no file name", {}, true, false, STATUS_NO_FILE_NAME},
  };
  for (const Case &c : cases) {
    Fixture f(c.file);
    LoadSettings settings;
    settings.nullFileName = c.nullName;
    // The absent name lies in the fixture's own directory, so the file is missing but its folder
    // exists.
    std::string path = c.missing ? f.dir.file("absent.iff") : f.path;
    LoadResult r = loadPicture(path, settings);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_TRUE(r.strips.empty()) << c.name;
    // No colour order has been reported: the loads that get through give 0, 1 or 2.
    EXPECT_EQ(r.colorOrder, -1) << c.name;
    f.expectNothingLeft(c.name);
  }
}

TEST(Load, NoRowsAnswersWithThePaletteHandOver) {
  // 65537 CMAP colours are more than the kernel's bitmaps take: the hand-over
  // answers -9. With rows that answer does not count; without, it is the
  // load's.
  Bytes manyColours = cmap(Bytes(3 * 65537, 0x40));
  struct Case {
    const char *name;
    uint16_t height;
    Bytes palette;
    int32_t status;
  } cases[] = {
      {"height 0", 0, cmap(colourRamp(2)), STATUS_OK},
      {"height 0, palette refused", 0, manyColours, STATUS_BAD_FORMAT},
      {"one row, palette refused", 1, manyColours, STATUS_OK},
  };
  for (const Case &c : cases) {
    // Height 0 makes the row list, and with it the BODY, empty. Otherwise the single row has 9
    // one-byte pixels, which fill up to the 12 bytes passed to load.
    Rows rows(c.height, std::vector<uint32_t>(9, 1));
    Fixture f(ilbmForm(pictureFields(9, c.height, 8, 0), {c.palette},
                       bodyOf(rows, 8, false)));
    LoadResult r = load(f, 12);
    EXPECT_EQ(r.status, c.status) << c.name;
    // The refused palette must not cost the picture its row: with height 1 the strip still
    // arrives.
    EXPECT_EQ(r.strips.size(), size_t{c.height}) << c.name;
    f.expectNothingLeft(c.name);
  }
}

}  // namespace
