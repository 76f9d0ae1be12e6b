// What info tells beyond the filter's description (mode, masking, aspect,
// page size, CAMG, colour ranges, chunks), and the transparency and pixel
// aspect decode carries into PNG. Pictures are built as bytes.
#include <png.h>

#include "tool_fixture.h"

namespace {

using Details = ToolTest;

bool contains(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

Bytes grayPalette(int count) {
  Bytes rgb;
  for (int i = 0; i < count; ++i)
    rgb.insert(rgb.end(), {static_cast<uint8_t>(i * 7), 0x20, 0x40});
  return rgb;
}

TEST_F(Details, InfoNamesModeMaskingAspectAndChunks) {
  struct Case {
    const char *name;
    BmhdFields fields;
    Bytes chunks;
    std::vector<std::string> text;  // parts of the text line
    std::vector<std::string> json;  // parts of the JSON object
  } cases[] = {
      {"HAM6 with two colour ranges",
       {16, 1, 6, 0, 0, 10, 11, 0, 320, 256},
       join({cmap(grayPalette(16)), camg(0x800), chunk("CRNG", Bytes(8, 0)),
             chunk("CRNG", Bytes(8, 0))}),
       {"HAM6", "no mask", "aspect 10:11", "page 320 x 256", "CAMG 0x00000800",
        "2 colour-cycling ranges"},
       {"\"mode\": \"HAM6\"", "\"masking\": \"none\"", "\"xAspect\": 10",
        "\"yAspect\": 11", "\"pageWidth\": 320", "\"pageHeight\": 256",
        "\"camg\": \"0x00000800\"", "\"colorRanges\": 2",
        "\"colorOrder\": \"rgb\"", "\"planes\": 6"}},
      {"HAM8",
       {16, 1, 8},
       join({cmap(grayPalette(64)), camg(0x800)}),
       {"HAM8"},
       {"\"mode\": \"HAM8\""}},
      {"EHB, transparent colour 3",
       {16, 1, 6, 2, 0, 1, 1, 3},
       join({cmap(grayPalette(32)), camg(0x80)}),
       {"EHB", "transparent colour 3", "0 colour-cycling ranges"},
       {"\"mode\": \"EHB\"", "\"masking\": \"transparentColor\"",
        "\"transparentColor\": 3"}},
      {"24-bit, lasso, no CAMG",
       {16, 1, 24, 3},
       {},
       {"24-bit", "lasso", "no CAMG"},
       {"\"mode\": \"24-bit\"", "\"masking\": \"lasso\"", "\"camg\": null",
        "\"colorOrder\": \"bgr\""}},
      {"plain with a mask plane",
       {16, 1, 2, 1},
       cmap(grayPalette(4)),
       {"plain", "mask plane (not decoded)"},
       {"\"mode\": \"plain\"", "\"masking\": \"maskPlane\"",
        "\"colorOrder\": \"indexed\""}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Bytes row(
        static_cast<size_t>(c.fields.planes + (c.fields.masking == 1)) * 2, 0);
    writeFileBytes(path("x.iff"), ilbmPicture(c.fields, c.chunks, row));
    std::string text = ok({"info", path("x.iff")});
    for (const std::string &part : c.text)
      EXPECT_TRUE(contains(text, part)) << part << " in " << text;
    std::string json = ok({"info", path("x.iff"), "--json"});
    for (const std::string &part : c.json)
      EXPECT_TRUE(contains(json, part)) << part << " in " << json;
  }
}

TEST_F(Details, ChunksAreListedInOrderWithTheirSizes) {
  BmhdFields fields{16, 1, 1};
  writeFileBytes(
      path("x.iff"),
      ilbmPicture(fields,
                  join({cmap(grayPalette(2)), chunk("ANNO", text("hi!"))}),
                  Bytes(2, 0)));
  std::string plain = ok({"info", path("x.iff")});
  EXPECT_FALSE(contains(plain, "  BMHD 20"));
  std::string text = ok({"info", path("x.iff"), "--chunks"});
  EXPECT_TRUE(contains(text, "\n  BMHD 20\n  CMAP 6\n  ANNO 3\n  BODY 2\n"))
      << text;
  std::string json = ok({"info", path("x.iff"), "--json", "--chunks"});
  EXPECT_TRUE(contains(json,
                       "\"chunks\": [{\"id\": \"BMHD\", \"size\": 20}, "
                       "{\"id\": \"CMAP\", \"size\": 6}, {\"id\": \"ANNO\", "
                       "\"size\": 3}, {\"id\": \"BODY\", \"size\": 2}]"))
      << json;
}

TEST_F(Details, EachPageOfAMultiPageFileHasItsOwnHeader) {
  std::string book = threePageBook(path("book.iff"));
  std::string json = ok({"info", book, "--json", "--chunks"});
  // Pages 11, 12 and 13 pixels wide: each BMHD gives its page width.
  for (int k = 1; k <= 3; ++k)
    EXPECT_TRUE(contains(json, "\"pageWidth\": " + std::to_string(10 + k) +
                                   ", \"pageHeight\": 3"))
        << json;
  std::string page2 = ok({"info", book, "--page", "2"});
  EXPECT_TRUE(contains(page2, "page 12 x 3")) << page2;
}

TEST_F(Details, DecodeCarriesTransparencyAndPixelAspectIntoPng) {
  struct Case {
    const char *name;
    BmhdFields fields;
    bool withPalette;  // 4 colours; without: a gray picture
    std::vector<std::string> options;
    std::vector<uint8_t> paletteAlphas;
    int transparentGray;
    uint32_t pixelsPerUnitX, pixelsPerUnitY;  // 0: no pHYs
  } cases[] = {
      {"transparent colour 2",
       {16, 1, 2, 2, 0, 1, 1, 2},
       true,
       {},
       {255, 255, 0},
       -1,
       0,
       0},
      {"--opaque", {16, 1, 2, 2, 0, 1, 1, 2}, true, {"--opaque"}, {}, -1, 0, 0},
      {"colour 2 without masking 2",
       {16, 1, 2, 0, 0, 1, 1, 2},
       true,
       {},
       {},
       -1,
       0,
       0},
      {"colour beyond the palette",
       {16, 1, 2, 2, 0, 1, 1, 9},
       true,
       {},
       {},
       -1,
       0,
       0},
      {"gray, 4 levels", {16, 1, 2, 2, 0, 1, 1, 1}, false, {}, {}, 1, 0, 0},
      // 8 levels are written as 8-bit gray: level 1 is 255 / 7.
      {"gray, 8 levels", {16, 1, 3, 2, 0, 1, 1, 1}, false, {}, {}, 36, 0, 0},
      // Wide pixels, 10:11: 11 of them per unit across, 10 down.
      {"aspect 10:11", {16, 1, 2, 0, 0, 10, 11}, true, {}, {}, -1, 11, 10},
      {"aspect 5:5", {16, 1, 2, 0, 0, 5, 5}, true, {}, {}, -1, 0, 0},
      {"aspect 0:3", {16, 1, 2, 0, 0, 0, 3}, true, {}, {}, -1, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Bytes palette = c.withPalette ? cmap(grayPalette(4)) : Bytes{};
    Bytes row(static_cast<size_t>(c.fields.planes) * 2, 0);
    writeFileBytes(path("x.iff"), ilbmPicture(c.fields, palette, row));
    std::vector<std::string> args{"decode", path("x.iff"), path("x.png")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ok(args);
    PngPicture png = readPng(path("x.png"));
    EXPECT_EQ(png.colourType,
              c.withPalette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_GRAY);
    EXPECT_EQ(png.paletteAlphas, c.paletteAlphas);
    EXPECT_EQ(png.transparentGray, c.transparentGray);
    EXPECT_EQ(png.pixelsPerUnitX, c.pixelsPerUnitX);
    EXPECT_EQ(png.pixelsPerUnitY, c.pixelsPerUnitY);
    if (c.pixelsPerUnitX != 0) {
      EXPECT_EQ(png.physUnit, PNG_RESOLUTION_UNKNOWN);
    }
  }
}

}  // namespace
