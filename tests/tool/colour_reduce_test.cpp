// encode --depth N of a truecolour picture with more colours than 2^N:
// without --dither every pixel must become the palette colour nearest to
// it (what the k-means refinement of libimagequant's palette promises).
#include "tool_fixture.h"

namespace {

using ColourReduce = ToolTest;

int distance(const uint8_t *a, const uint8_t *b) {
  int d = 0;
  for (int k = 0; k < 3; ++k) d += (a[k] - b[k]) * (a[k] - b[k]);
  return d;
}

TEST_F(ColourReduce, EveryPixelTakesItsNearestPaletteColour) {
  for (int depth : {4, 8}) {
    SCOPED_TRACE(depth);
    PngPicture source = rgbPicture(97, 61, true);
    std::string iff =
        encodedPng("many", source, {"--depth", std::to_string(depth)});
    ok({"decode", iff, path("back.png")});
    PngPicture back = readPng(path("back.png"));
    ASSERT_EQ(back.colourType, 3);  // palette
    ASSERT_EQ(back.bitDepth, depth);
    ASSERT_EQ(back.samples.size(), size_t{97} * 61);
    size_t entries = back.palette.size() / 3;
    int wrong = 0;
    for (size_t i = 0; i < back.samples.size(); ++i) {
      const uint8_t *pixel = &source.samples[3 * i];
      int chosen = distance(pixel, &back.palette[3 * back.samples[i]]);
      for (size_t e = 0; e < entries; ++e)
        if (distance(pixel, &back.palette[3 * e]) < chosen) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
