// encode --depth N of a truecolour picture with more colours than 2^N:
// without --dither every pixel must become the palette colour nearest to
// it, the palette must leave no more error than a regular grid of the same
// size would, and the same picture must always give the same file.
#include <png.h>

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

// Every colour of the red-green square once: the error of a palette on a
// regular grid is known, and a palette fitted to the colours beats it.
PngPicture redGreenSquare() {
  PngPicture p{256, 256, PNG_COLOR_TYPE_RGB, 8, {}, {}};
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      p.samples.insert(p.samples.end(),
                       {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0});
  return p;
}

// The mean squared error per sample of `back` against `source`.
double meanSquaredError(const PngPicture &source, const PngPicture &back) {
  double sum = 0;
  for (size_t i = 0; i < back.samples.size(); ++i)
    sum += distance(&source.samples[3 * i], &back.palette[3 * back.samples[i]]);
  return sum / static_cast<double>(source.samples.size());
}

TEST_F(ColourReduce, PaletteErrorIsNoWorseThanARegularGrid) {
  struct Case {
    int depth;
    int cell;  // side of the square of colours a grid entry stands for
  };
  for (Case c : {Case{4, 64}, Case{8, 16}}) {
    SCOPED_TRACE(c.depth);
    PngPicture source = redGreenSquare();
    std::string iff =
        encodedPng("square", source, {"--depth", std::to_string(c.depth)});
    ok({"decode", iff, path("back.png")});
    PngPicture back = readPng(path("back.png"));
    ASSERT_EQ(back.samples.size(), size_t{256} * 256);
    // An entry at the whole value nearest the middle of each cell leaves
    // (cell^2 + 2) / 12 in red and in green, none in blue.
    double grid = 2.0 * (c.cell * c.cell + 2) / 12 / 3;
    EXPECT_LE(meanSquaredError(source, back), grid);
  }
}

TEST_F(ColourReduce, TheSamePictureGivesTheSameFile) {
  PngPicture source = redGreenSquare();  // colours for several threads
  std::string first = encodedPng("one", source, {"--depth", "8"});
  std::string second = encodedPng("two", source, {"--depth", "8"});
  EXPECT_EQ(readFileBytes(first), readFileBytes(second));
}

}  // namespace
