// Pictures saved with fltSave and loaded back with fltLoad: the same pixels
// and the same palette, alone and as pages of a CAT file.
#include <gtest/gtest.h>

#include "save_fixture.h"
#include "support/load_harness.h"
#include "write/byterun1_encoder.h"

namespace {

struct Loaded {
  int32_t status = 0;
  std::vector<Bytes> rows;
  std::vector<uint32_t> colours;  // 0xRRGGBB, as the bitmap received them
  int32_t colorOrder = -1;
};

Loaded load(const std::string &name, const Picture &shape, int32_t page) {
  LoadSettings settings;
  settings.page = page;
  settings.rowBytes = static_cast<int32_t>(
      ((int64_t{shape.width} * shape.depth + 31) >> 3) & ~int64_t{3});
  LoadResult result = loadPicture(name, settings);
  Loaded loaded{result.status, {}, {}, result.colorOrder};
  for (const LoadedStrip &strip : result.strips)
    loaded.rows.push_back(strip.pixels);
  for (const PaletteEntry &e : result.palette)
    loaded.colours.push_back(uint32_t{e.red} << 16 | uint32_t{e.green} << 8 |
                             e.blue);
  return loaded;
}

// The value of pixel x of a host row at `depth` (0xRRGGBB at 24 bits).
uint32_t pixelAt(const Bytes &row, int32_t x, int32_t depth) {
  if (depth == 24)
    return uint32_t{row[3 * x + 2]} << 16 | uint32_t{row[3 * x + 1]} << 8 |
           row[3 * x];
  uint32_t value = 0;
  for (int32_t b = 0; b < depth; ++b) {
    size_t bit = size_t(x) * depth + b;
    value = value << 1 | (row[bit >> 3] >> (7 - (bit & 7)) & 1);
  }
  return value;
}

void expectSamePicture(const Picture &saved, const Loaded &loaded) {
  ASSERT_EQ(loaded.status, STATUS_OK);
  ASSERT_EQ(loaded.rows.size(), saved.rows.size());
  for (int32_t y = 0; y < saved.height; ++y)
    for (int32_t x = 0; x < saved.width; ++x)
      ASSERT_EQ(pixelAt(loaded.rows[y], x, saved.depth),
                pixelAt(saved.rows[y], x, saved.depth))
          << "pixel " << x << ", " << y;
  EXPECT_EQ(loaded.colours, saved.colours);
  EXPECT_EQ(loaded.colorOrder, saved.depth == 24 ? COLOR_ORDER_BGR : 0);
}

TEST(RoundTrip, EveryDepthAndAwkwardWidths) {
  TempDir dir;
  uint32_t seed = 100;
  for (int32_t depth : {1, 2, 3, 4, 5, 6, 7, 8, 24})
    for (int32_t width : {1, 15, 16, 17, 31, 33, 97, 130})
      for (int32_t code : {FMT_ILBM_PACKED, FMT_ILBM_RAW}) {
        SCOPED_TRACE(testing::Message()
                     << width << " wide, " << depth << " bits, code " << code);
        Picture p = randomPicture(width, 1 + width % 7, depth, seed++);
        std::string name = dir.file("rt" + std::to_string(seed) + ".iff");
        PictureSave save(p, name, code);
        ASSERT_EQ(save.save(), STATUS_OK);
        expectSamePicture(p, load(name, p, 1));
      }
}

TEST(RoundTrip, WideRowsAndFlatContent) {
  TempDir dir;
  // Runs of every length, and a row wider than a signed 16-bit size.
  Picture flat = randomPicture(300, 4, 8, 1);
  for (size_t i = 0; i < flat.rows[1].size(); ++i)
    flat.rows[1][i] = uint8_t(i / 37);
  std::fill(flat.rows[2].begin(), flat.rows[2].end(), 0);
  Picture wide = randomPicture(33000, 2, 8, 2);
  int32_t saved = 0;
  for (const Picture *p : {&flat, &wide})
    for (int32_t code : {FMT_ILBM_PACKED, FMT_ILBM_RAW}) {
      SCOPED_TRACE(testing::Message() << p->width << " wide, code " << code);
      std::string name = dir.file("wide" + std::to_string(saved++) + ".iff");
      PictureSave save(*p, name, code);
      ASSERT_EQ(save.save(), STATUS_OK);
      expectSamePicture(*p, load(name, *p, 1));
    }
}

TEST(RoundTrip, PagesOfACatFile) {
  TempDir dir;
  std::string name = dir.file("pages.iff");
  std::vector<Picture> pictures = {randomPicture(17, 5, 4, 1),
                                   randomPicture(40, 3, 24, 2),
                                   randomPicture(9, 9, 1, 3)};
  // Saved as pages 1, 2, 3 in the order 3, 1, 2: each insert goes in front.
  for (int32_t i : {2, 0, 1}) {
    PictureSave save(pictures[i], name,
                     i % 2 ? FMT_ILBM_RAW_CAT : FMT_ILBM_PACKED_CAT);
    save.options().flags = SAVE_INSERT_PAGE;
    save.options().pageNumber = i == 1 ? 2 : 1;
    ASSERT_EQ(save.save(), STATUS_OK);
  }
  for (int32_t page = 1; page <= 3; ++page) {
    SCOPED_TRACE(page);
    expectSamePicture(pictures[page - 1], load(name, pictures[page - 1], page));
  }
}

// Files coded the older way, runs crossing from one plane row into the next
// inside a stored row, still load.
TEST(RoundTrip, RunsAcrossPlaneRowsStillLoad) {
  TempDir dir;
  Picture p = randomPicture(40, 6, 4, 8);
  std::fill(p.rows[2].begin(), p.rows[2].end(), 0);  // one long run
  Bytes raw = pictureForm(p, false);
  // The raw file's BODY is the stored rows; code each one as a whole.
  size_t body = raw.size() - 6 * 4 * 6;  // 6 rows of 4 planes of 6 bytes
  Bytes coded;
  for (size_t at = body; at < raw.size(); at += 24) {
    Bytes out(2 * 24 + 5);
    out.resize(packByteRun1(raw.data() + at, 24, out.data()));
    coded.insert(coded.end(), out.begin(), out.end());
  }
  Bytes head(raw.begin() + 8, raw.begin() + body - 8);  // "ILBM" .. CMAP
  head[4 + 8 + 10] = 1;                                 // BMHD compression
  Bytes form = chunk("FORM", join({head, chunk("BODY", coded)}));
  std::string name = dir.file("across.iff");
  writeFileBytes(name, form);
  expectSamePicture(p, load(name, p, 1));
}

}  // namespace
