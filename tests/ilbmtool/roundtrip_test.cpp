// PNG and PNM pictures through ILBM and back, compared sample by sample;
// a transparent colour and the pixel aspect with them, other transparency
// flattened onto the background.
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "tool_fixture.h"

namespace {

using RoundTrip = ToolTest;

const std::vector<std::vector<std::string>> kBodies = {{}, {"--raw"}};

std::string bodyText(const std::vector<std::string> &options) {
  return options.empty() ? "Run Length" : "No Compression";
}

TEST_F(RoundTrip, PalettePicturesKeepPixelsAndPalette) {
  struct Case {
    int colours, pngDepth, ilbmDepth, backDepth;
  } cases[] = {{2, 1, 1, 1},  {4, 2, 2, 2},  {5, 4, 3, 4},   {16, 4, 4, 4},
               {20, 8, 5, 8}, {64, 8, 6, 8}, {100, 8, 7, 8}, {256, 8, 8, 8}};
  for (const Case &c : cases) {
    for (const auto &body : kBodies) {
      SCOPED_TRACE(std::to_string(c.colours) + " colours " + bodyText(body));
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
      EXPECT_EQ(back.samples, original.samples);
      // Every entry of the file's 2^depth colour map comes back.
      ASSERT_EQ(back.palette.size(), 3u << c.ilbmDepth);
      back.palette.resize(original.palette.size());
      EXPECT_EQ(back.palette, original.palette);
    }
  }
}

bool contains(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

PngPicture withAlphas(PngPicture picture, std::vector<uint8_t> alphas) {
  picture.paletteAlphas = std::move(alphas);
  return picture;
}

PngPicture withDensity(PngPicture picture, uint32_t x, uint32_t y, int unit) {
  picture.pixelsPerUnitX = x;
  picture.pixelsPerUnitY = y;
  picture.physUnit = unit;
  return picture;
}

// A brush (one fully transparent colour) and pixels that are not square,
// alone and together, into a picture, a new multi-page file and a page
// inserted in place: the BMHD says masking 2, the colour and the aspect,
// and decode gives back the same tRNS and pHYs.
TEST_F(RoundTrip, TransparentColourAndPixelAspectComeBack) {
  PngPicture palette = palettePicture(16, 4, 4, 2);
  PngPicture gray = grayPicture(16, 2, 4);
  gray.transparentGray = 3;
  struct Case {
    const char *name;
    PngPicture png;
    int transparent;        // -1: none
    int xAspect, yAspect;   // 0: square, not set
    uint32_t backX, backY;  // decode's pHYs, 0: none
  } cases[] = {
      {"brush", withAlphas(palette, {255, 255, 0, 255}), 2, 0, 0, 0, 0},
      // Entries past tRNS's are opaque.
      {"short tRNS", withAlphas(palette, {255, 0}), 1, 0, 0, 0, 0},
      {"gray brush", gray, 3, 0, 0, 0, 0},
      {"10:11", withDensity(palette, 11, 10, PNG_RESOLUTION_UNKNOWN), -1, 10,
       11, 11, 10},
      // 96 x 72 dpi in metres: pixels 3 wide, 4 high.
      {"96 x 72 dpi", withDensity(palette, 3780, 2835, PNG_RESOLUTION_METER),
       -1, 3, 4, 4, 3},
      {"brush at 10:11",
       withDensity(withAlphas(palette, {0, 255, 255, 255}), 11, 10,
                   PNG_RESOLUTION_UNKNOWN),
       0, 10, 11, 11, 10},
  };
  struct Mode {
    std::vector<std::string> options;
    int32_t page;
  } modes[] = {{{}, 1}, {{"--cat"}, 1}, {{"--insert", "2", "--in-place"}, 2}};
  for (const Case &c : cases) {
    for (const Mode &mode : modes) {
      SCOPED_TRACE(std::string(c.name) + " page " + std::to_string(mode.page));
      std::string iff = path("out.iff");
      std::filesystem::remove(iff);
      if (mode.page == 2) threePageBook(iff);
      writePng(path("in.png"), c.png);
      std::vector<std::string> args{"encode", path("in.png"), iff};
      args.insert(args.end(), mode.options.begin(), mode.options.end());
      ToolRun run = runTool(args);
      EXPECT_EQ(run.exitCode, 0) << run.err;
      EXPECT_EQ(run.err, "");  // nothing was flattened
      std::string page = std::to_string(mode.page);
      std::string json = ok({"info", iff, "--page", page, "--json"});
      std::string masking =
          c.transparent < 0
              ? "\"masking\": \"none\", \"transparentColor\": 0"
              : "\"masking\": \"transparentColor\", \"transparentColor\": " +
                    std::to_string(c.transparent);
      EXPECT_TRUE(contains(json, masking)) << json;
      std::string aspect =
          "\"xAspect\": " + std::to_string(c.xAspect ? c.xAspect : 1) +
          ", \"yAspect\": " + std::to_string(c.yAspect ? c.yAspect : 1);
      EXPECT_TRUE(contains(json, aspect)) << json;

      ok({"decode", iff, path("back.png"), "--page", page});
      PngPicture back = readPng(path("back.png"));
      EXPECT_EQ(back.samples, c.png.samples);
      if (c.png.transparentGray >= 0) {
        EXPECT_EQ(back.transparentGray, c.transparent);
      } else {
        std::vector<uint8_t> alphas;
        if (c.transparent >= 0) alphas.assign(c.transparent + 1, 255);
        if (c.transparent >= 0) alphas.back() = 0;
        EXPECT_EQ(back.paletteAlphas, alphas);
      }
      EXPECT_EQ(back.pixelsPerUnitX, c.backX);
      EXPECT_EQ(back.pixelsPerUnitY, c.backY);
    }
  }
}

// The first pixel of `picture` (one sample a pixel) whose value is `value`.
size_t firstPixelOf(const PngPicture &picture, uint8_t value) {
  return static_cast<size_t>(
      std::find(picture.samples.begin(), picture.samples.end(), value) -
      picture.samples.begin());
}

// What cannot be one transparent colour is alpha, flattened onto the
// background with the note: partial alpha, more than one transparent
// colour, and a transparent colour at 24 planes. With
// --background the transparent colour that is kept takes that colour.
TEST_F(RoundTrip, OtherTransparencyIsFlattenedOntoTheBackground) {
  PngPicture palette = palettePicture(16, 4, 4, 2);
  const std::string kNote = ": transparency flattened onto white\n";
  struct Case {
    const char *name;
    PngPicture png;
    std::vector<std::string> options;
    bool flattened;  // the note, and masking none
    int whiteIndex;  // a palette index whose pixels come out white
  } cases[] = {
      {"partial alpha",
       withAlphas(palette, {255, 255, 128, 255}),
       {},
       true,
       -1},
      {"two transparent colours",
       withAlphas(palette, {0, 0, 255, 255}),
       {},
       true,
       1},
      {"24 planes",
       withAlphas(palette, {255, 255, 0, 255}),
       {"--depth", "24"},
       true,
       2},
      {"kept, in white", withAlphas(palette, {255, 255, 0, 255}), {}, false, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    writePng(path("in.png"), c.png);
    std::vector<std::string> args{"encode", path("in.png"), path("out.iff"),
                                  "--background", "white"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ToolRun run = runTool(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err,
              c.flattened ? "ilbmtool: " + path("in.png") + kNote : "");
    std::string json = ok({"info", path("out.iff"), "--json"});
    EXPECT_EQ(contains(json, "\"masking\": \"none\""), c.flattened) << json;
    if (c.whiteIndex < 0) continue;
    ok({"decode", path("out.iff"), path("back.ppm")});
    Bytes ppm = readFileBytes(path("back.ppm"));
    size_t at = ppm.size() - 3 * c.png.samples.size() +
                3 * firstPixelOf(c.png, static_cast<uint8_t>(c.whiteIndex));
    ASSERT_LE(at + 3, ppm.size());
    EXPECT_EQ(Bytes(ppm.begin() + at, ppm.begin() + at + 3),
              (Bytes{255, 255, 255}));
  }
}

TEST_F(RoundTrip, GrayPicturesStayGray) {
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
  PngPicture p = rgbPicture(300, 6, false);
  PngPicture busy = rgbPicture(300, 1, true);
  std::copy(busy.samples.begin(), busy.samples.end(),
            p.samples.end() - static_cast<std::ptrdiff_t>(busy.samples.size()));
  return p;
}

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
  PngPicture original = rgbPicture(23, 9, false);  // 5 colours
  std::string iff = encodedPng("f", original);
  EXPECT_NE(ok({"info", iff}).find("3 bits per pixel, indexed"),
            std::string::npos);
  ok({"decode", iff, path("back.ppm")});
  std::vector<uint8_t> ppm = readFileBytes(path("back.ppm"));
  std::string head = "P6\n23 9\n255\n";
  ASSERT_GT(ppm.size(), head.size());
  EXPECT_EQ(std::string(ppm.begin(), ppm.begin() + head.size()), head);
  EXPECT_EQ(std::vector<uint8_t>(ppm.begin() + head.size(), ppm.end()),
            original.samples);
}

TEST_F(RoundTrip, TooManyColoursForTheDepthAreQuantized) {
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
  for (int i = 0; i < 18; ++i) ppm += static_cast<char>(i * 13);
  writeFileBytes(path("in.ppm"), Bytes(ppm.begin(), ppm.end()));
  ToolRun encode = runTool({"encode", "-", path("x.iff")}, path("in.ppm"));
  ASSERT_EQ(encode.exitCode, 0) << encode.err;
  EXPECT_EQ(ok({"decode", path("x.iff"), "-"}), ppm);
  // And an ILBM file on standard input comes out as PNG on request.
  ToolRun decode =
      runTool({"decode", "-", "-", "--format", "png"}, path("x.iff"));
  ASSERT_EQ(decode.exitCode, 0) << decode.err;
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
  ASSERT_EQ(std::system(command.c_str()), 0);
  ok({"decode", iff, path("ours.ppm")});
  EXPECT_EQ(readFileBytes(path("n.ppm")), readFileBytes(path("ours.ppm")));
}

}  // namespace
