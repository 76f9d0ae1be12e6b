// PNG and PNM pictures through ILBM and back, compared sample by sample.
#include <png.h>

#include <algorithm>
#include <cstdlib>

#include "tool_fixture.h"

namespace {

using RoundTrip = ToolTest;

// Extra encode options; each test that loops over them runs once with the default compression and
// once with uncompressed rows.
const std::vector<std::vector<std::string>> kBodies = {{}, {"--raw"}};

// What `info` prints for a body written with these options. Any option at all counts as --raw, so
// pass entries of kBodies only.
std::string bodyText(const std::vector<std::string> &options) {
  return options.empty() ? "Run Length" : "No Compression";
}

TEST_F(RoundTrip, PalettePicturesKeepPixelsAndPalette) {
  // `ilbmDepth` is the fewest planes that hold the colours, and `backDepth` the next depth a PNG
  // palette allows (1, 2, 4 or 8). So 5 colours need 3 planes and come back at 4 bits, and 20 need
  // 5 and come back at 8.
  struct Case {
    int colours, pngDepth, ilbmDepth, backDepth;
  } cases[] = {{2, 1, 1, 1},  {4, 2, 2, 2},  {5, 4, 3, 4},   {16, 4, 4, 4},
               {20, 8, 5, 8}, {64, 8, 6, 8}, {100, 8, 7, 8}, {256, 8, 8, 8}};
  for (const Case &c : cases) {
    for (const auto &body : kBodies) {
      SCOPED_TRACE(std::to_string(c.colours) + " colours " + bodyText(body));
      // 37 pixels do not fill whole 16-bit words, so each ILBM row ends in padding that must not
      // come back as pixels.
      PngPicture original = palettePicture(37, 5, c.colours, c.pngDepth);
      std::string iff = encodedPng("p", original, body);
      std::string info = ok({"info", iff});
      EXPECT_NE(
          info.find(depthText(c.ilbmDepth) + ", indexed, " + bodyText(body)),
          std::string::npos)
          << info;
      ok({"decode", iff, path("back.png")});
      PngPicture back = readPng(path("back.png"));
      EXPECT_EQ(back.colourType, PNG_COLOR_TYPE_PALETTE);
      EXPECT_EQ(back.bitDepth, c.backDepth);
      // Samples are palette indices, so this also requires that the entries keep their order.
      EXPECT_EQ(back.samples, original.samples);
      // Every entry of the file's 2^depth colour map comes back.
      ASSERT_EQ(back.palette.size(), 3u << c.ilbmDepth);
      // Drops the entries that only fill up the map: 5 colours come back as 8 entries, 24 bytes,
      // of which the first 15 are compared.
      back.palette.resize(original.palette.size());
      EXPECT_EQ(back.palette, original.palette);
    }
  }
}

TEST_F(RoundTrip, GrayPicturesStayGray) {
  // These are the gray depths PNG has up to 8 bits, so each can come back at the depth it started
  // with.
  for (int depth : {1, 2, 4, 8}) {
    for (const auto &body : kBodies) {
      SCOPED_TRACE(std::to_string(depth) + " bits " + bodyText(body));
      PngPicture original = grayPicture(19, 6, depth);
      std::string iff = encodedPng("g", original, body);
      EXPECT_NE(ok({"info", iff}).find(depthText(depth)), std::string::npos);
      ok({"decode", iff, path("back.png")});
      PngPicture back = readPng(path("back.png"));
      EXPECT_EQ(back.colourType, PNG_COLOR_TYPE_GRAY);
      EXPECT_EQ(back.bitDepth, depth);
      EXPECT_EQ(back.samples, original.samples);
    }
  }
}

// Few colours above a last row of many: the colour scan gives up only at
// that row, and the rows it scanned come back through its palette.
PngPicture manyColoursInTheLastRow() {
  // The busy row has 300 different colours, more than the 256 of an 8-plane palette, and replaces
  // the last 900 bytes of samples.
  PngPicture p = rgbPicture(300, 6, false);
  PngPicture busy = rgbPicture(300, 1, true);
  std::copy(busy.samples.begin(), busy.samples.end(),
            p.samples.end() - static_cast<std::ptrdiff_t>(busy.samples.size()));
  return p;
}

// Each picture has at least 300 different colours, too many for a palette of 256, so all must be
// stored as 24-bit pixels. Keep more than 256 pixels of `manyColours` in any size added here.
TEST_F(RoundTrip, TruecolourPicturesKeepEveryColour) {
  // Narrow widths end each row inside the two-pixel steps of the red and
  // blue swap.
  std::vector<PngPicture> pictures = {
      rgbPicture(41, 30, true), rgbPicture(1, 300, true),
      rgbPicture(2, 150, true), rgbPicture(3, 100, true),
      rgbPicture(4, 80, true),  manyColoursInTheLastRow()};
  for (const auto &body : kBodies) {
    for (const PngPicture &original : pictures) {
      SCOPED_TRACE(bodyText(body) + " " + std::to_string(original.width));
      std::string iff = encodedPng("t", original, body);
      EXPECT_NE(ok({"info", iff}).find("24 bits per pixel, blue-green-red"),
                std::string::npos);
      ok({"decode", iff, path("back.png")});
      PngPicture back = readPng(path("back.png"));
      EXPECT_EQ(back.colourType, PNG_COLOR_TYPE_RGB);
      EXPECT_EQ(back.samples, original.samples);
    }
  }
}

TEST_F(RoundTrip, FewColoursUseTheirOwnPalette) {
  // Five colours fit 3 planes, so an RGB source is stored with a palette; the PPM then has to give
  // back the original RGB bytes.
  PngPicture original = rgbPicture(23, 9, false);  // 5 colours
  std::string iff = encodedPng("f", original);
  EXPECT_NE(ok({"info", iff}).find("3 bits per pixel, indexed"),
            std::string::npos);
  ok({"decode", iff, path("back.ppm")});
  std::vector<uint8_t> ppm = readFileBytes(path("back.ppm"));
  std::string head = "P6\n23 9\n255\n";
  // Stops the test on a short file, as the iterators below would run past its end.
  ASSERT_GT(ppm.size(), head.size());
  EXPECT_EQ(std::string(ppm.begin(), ppm.begin() + head.size()), head);
  EXPECT_EQ(std::vector<uint8_t>(ppm.begin() + head.size(), ppm.end()),
            original.samples);
}

TEST_F(RoundTrip, TooManyColoursForTheDepthAreQuantized) {
  // 1600 colours have to share 16 entries, so pixels cannot match the original; only the palette
  // type and its full 48 bytes are checked, with dithering and without.
  for (const auto &dither : std::vector<std::string>{"", "--dither"}) {
    std::vector<std::string> extra{"--depth", "4"};
    if (!dither.empty()) extra.push_back(dither);
    std::string iff = encodedPng("q", rgbPicture(40, 40, true), extra);
    EXPECT_NE(ok({"info", iff}).find("4 bits per pixel, indexed"),
              std::string::npos);
    ok({"decode", iff, path("back.png")});
    PngPicture back = readPng(path("back.png"));
    EXPECT_EQ(back.colourType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(back.palette.size(), 3u * 16);
  }
}

TEST_F(RoundTrip, PipesCarryPnmBothWays) {
  std::string ppm = "P6\n3 2\n255\n";
  // 3 x 2 pixels of three bytes; the largest value is 17 * 13 = 221, so none wraps.
  for (int i = 0; i < 18; ++i) ppm += static_cast<char>(i * 13);
  writeFileBytes(path("in.ppm"), Bytes(ppm.begin(), ppm.end()));
  // The second argument names the file that becomes the tool's standard input, which "-" reads.
  ToolRun encode = runTool({"encode", "-", path("x.iff")}, path("in.ppm"));
  ASSERT_EQ(encode.exitCode, 0) << encode.err;
  // Without --format, standard output gets a PPM, and it must equal the input including its
  // header.
  EXPECT_EQ(ok({"decode", path("x.iff"), "-"}), ppm);
  // And an ILBM file on standard input comes out as PNG on request.
  ToolRun decode =
      runTool({"decode", "-", "-", "--format", "png"}, path("x.iff"));
  ASSERT_EQ(decode.exitCode, 0) << decode.err;
  // Skips the first byte of the PNG signature, which is not a letter.
  EXPECT_EQ(decode.out.substr(1, 3), "PNG");
}

// netpbm's ilbmtoppm reads what the tool writes, pixel for pixel.
TEST_F(RoundTrip, NetpbmReadsTheOutput) {
  if (std::system("command -v ilbmtoppm >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "netpbm is not installed";
  PngPicture original = palettePicture(50, 7, 30, 8);
  std::string iff = encodedPng("n", original);
  std::string command =
      "ilbmtoppm " + iff + " > " + path("n.ppm") + " 2>/dev/null";
  // Must succeed before the comparison, which needs the file netpbm wrote.
  ASSERT_EQ(std::system(command.c_str()), 0);
  ok({"decode", iff, path("ours.ppm")});
  // Whole files are compared, so the PPM headers must agree as well as the pixels.
  EXPECT_EQ(readFileBytes(path("n.ppm")), readFileBytes(path("ours.ppm")));
}

}  // namespace
