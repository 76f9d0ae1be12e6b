// Pictures the tool cannot make itself (HAM, 24 planes, deep and gray
// pictures) built as bytes and decoded: each row layout the filter delivers
// must come out as the right colours.
#include <png.h>

#include "tool_fixture.h"

namespace {

using Layouts = ToolTest;

// A stored row of `planes` plane rows of 2 bytes (16 pixels) in which pixel
// 0 is set in the planes listed.
Bytes rowWithPixel0In(int planes, std::initializer_list<int> set) {
  Bytes row(static_cast<size_t>(planes) * 2, 0);
  for (int p : set) row[static_cast<size_t>(p) * 2] = 0x80;
  return row;
}

std::vector<uint8_t> ppmPixels(const std::string &ppm, size_t count) {
  std::vector<uint8_t> pixels(ppm.end() - static_cast<long>(3 * count),
                              ppm.end());
  return pixels;
}

TEST_F(Layouts, DeliveredRowsBecomeTheirColours) {
  Bytes palette;
  for (int i = 0; i < 16; ++i) palette.insert(palette.end(), {0, 0, 0});
  struct Case {
    const char *name;
    uint8_t planes;
    Bytes chunks;
    Bytes row;
    std::vector<uint8_t> firstTwoPixels;  // red, green, blue each
  } cases[] = {
      {"24 planes: red in planes 0 to 7",
       24,
       {},
       rowWithPixel0In(24, {0, 1, 2, 3, 4, 5, 6, 7}),
       {255, 0, 0, 0, 0, 0}},
      {"24 planes: blue in planes 16 to 23",
       24,
       {},
       rowWithPixel0In(24, {16, 17, 18, 19, 20, 21, 22, 23}),
       {0, 0, 255, 0, 0, 0}},
      // HAM6 code 0x2F: modify red to 15 << 4.
      {"HAM6",
       6,
       join({cmap(palette), camg(0x800)}),
       rowWithPixel0In(6, {0, 1, 2, 3, 5}),
       {0xF0, 0, 0, 0, 0, 0}},
      // No colour map: a gray ramp; value 9 of 16 levels is 9 * 17.
      {"gray, 4 planes",
       4,
       {},
       rowWithPixel0In(4, {0, 3}),
       {153, 153, 153, 0, 0, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    BmhdFields fields{16, 1, c.planes};
    writeFileBytes(path("x.iff"), ilbmPicture(fields, c.chunks, c.row));
    std::string ppm = ok({"decode", path("x.iff"), "-", "--format", "ppm"});
    ASSERT_GE(ppm.size(), 48u);
    std::vector<uint8_t> pixels = ppmPixels(ppm, 16);
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 6),
              c.firstTwoPixels);
  }
}

TEST_F(Layouts, DeepPicturesBecomeSixteenBitRgb) {
  // 36 planes: 12 bits each of red (planes 0 to 11), green, blue.
  BmhdFields fields{16, 1, 36};
  Bytes row = rowWithPixel0In(36, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 35});
  writeFileBytes(path("deep.iff"), ilbmPicture(fields, {}, row));
  ok({"decode", path("deep.iff"), path("deep.png")});
  PngPicture png = readPng(path("deep.png"));
  EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_RGB);
  EXPECT_EQ(png.bitDepth, 16);
  // Red full, green 0, blue only its top bit: 2048 of 4095, scaled.
  std::vector<uint8_t> first(png.samples.begin(), png.samples.begin() + 6);
  EXPECT_EQ(first, (std::vector<uint8_t>{0xFF, 0xFF, 0, 0, 0x80, 0x08}));
}

TEST_F(Layouts, UninterpretablePlaneCountsAreNamed) {
  BmhdFields fields{16, 1, 10};
  writeFileBytes(path("ten.iff"), ilbmPicture(fields, {}, Bytes(20, 0)));
  EXPECT_NE(ok({"info", path("ten.iff")}).find("10 bits per pixel"),
            std::string::npos);
  ToolRun run = runTool({"decode", path("ten.iff"), path("ten.png")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("cannot convert a picture of 10 bitplanes"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(fileExists(path("ten.png")));
}

}  // namespace
