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
       {"plain", "mask plane (as alpha)"},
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

// The pictures the hosts' own reader decodes list their chunks as well: a
// PBM's, an ANIM's first frame's.
TEST_F(Details, TheOtherKindsListTheirChunksToo) {
  BmhdFields fields{2, 1, 8};  // PBM: a byte a pixel, the row even
  Bytes crng = chunk("CRNG", {0, 0, 0x10, 0, 0, 1, 0, 1});
  Bytes frame = group("FORM", "ILBM",
                      {bmhd(BmhdFields{16, 1, 1}), cmap(grayPalette(2)),
                       chunk("BODY", Bytes(2, 0))});
  struct Case {
    const char *name;
    Bytes file;
    std::string lines, json;
  } cases[] = {
      {"PBM",
       group("FORM", "PBM ",
             {bmhd(fields), cmap(grayPalette(2)), crng,
              chunk("BODY", Bytes(2, 0))}),
       "\n  BMHD 20\n  CMAP 6\n  CRNG 8\n  BODY 2\n",
       "\"chunks\": [{\"id\": \"BMHD\", \"size\": 20}, {\"id\": "
       "\"CMAP\", \"size\": 6}, {\"id\": \"CRNG\", \"size\": 8}, "
       "{\"id\": \"BODY\", \"size\": 2}]"},
      {"ANIM", group("FORM", "ANIM", {frame, frame}),
       "\n  BMHD 20\n  CMAP 6\n  BODY 2\n",
       "\"chunks\": [{\"id\": \"BMHD\", \"size\": 20}, {\"id\": "
       "\"CMAP\", \"size\": 6}, {\"id\": \"BODY\", \"size\": 2}]"},
  };
  for (const Case &c : cases) {
    writeFileBytes(path("x.iff"), c.file);
    std::string text = ok({"info", path("x.iff"), "--chunks"});
    EXPECT_TRUE(contains(text, c.lines)) << c.name << ": " << text;
    std::string json = ok({"info", path("x.iff"), "--json", "--chunks"});
    EXPECT_TRUE(contains(json, c.json)) << c.name << ": " << json;
  }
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

// The last `count` RGB pixels of a PPM.
std::vector<uint8_t> lastPixels(const std::string &ppm, size_t count) {
  if (ppm.size() < 3 * count) return {};
  return std::vector<uint8_t>(ppm.end() - static_cast<long>(3 * count),
                              ppm.end());
}

TEST_F(Details, EncodeFlattensAlphaOntoTheBackgroundAndSaysSo) {
  // Opaque red, transparent blue, green at alpha 128.
  PngPicture rgba{3, 1,  PNG_COLOR_TYPE_RGB_ALPHA,
                  8, {}, {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 128}};
  // Opaque gray 200, transparent, gray 100 at alpha 128.
  PngPicture grayAlpha{3, 1,  PNG_COLOR_TYPE_GRAY_ALPHA,
                       8, {}, {200, 255, 50, 0, 100, 128}};
  std::string rgbaPam =
      "P7\nWIDTH 3\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\n"
      "ENDHDR\n";
  rgbaPam += std::string("\xff\0\0\xff\0\0\xff\0\0\xff\0\x80", 12);
  std::string grayPam =
      "P7\nWIDTH 3\nHEIGHT 1\nDEPTH 2\nMAXVAL 255\n"
      "TUPLTYPE GRAYSCALE_ALPHA\nENDHDR\n";
  grayPam += std::string("\xc8\xff\x32\0\x64\x80", 6);
  struct Case {
    const char *name;
    const PngPicture *png;  // or the PAM below
    std::string pam;
    std::vector<std::string> options;
    std::string note;
    std::vector<uint8_t> pixels;
  } cases[] = {
      {"RGBA onto black",
       &rgba,
       "",
       {},
       "transparency flattened onto black (use --background)",
       {255, 0, 0, 0, 0, 0, 0, 128, 0}},
      {"RGBA onto white",
       &rgba,
       "",
       {"--background", "white"},
       "transparency flattened onto white\n",
       {255, 0, 0, 255, 255, 255, 127, 255, 127}},
      {"RGBA onto #102030",
       &rgba,
       "",
       {"--background", "#102030"},
       "transparency flattened onto #102030\n",
       {255, 0, 0, 16, 32, 48, 8, 144, 24}},
      {"gray and alpha onto white",
       &grayAlpha,
       "",
       {"--background", "white"},
       "transparency flattened onto white",
       {200, 200, 200, 255, 255, 255, 177, 177, 177}},
      {"gray and alpha onto red",
       &grayAlpha,
       "",
       {"--background", "red"},
       "transparency flattened onto red",
       {200, 200, 200, 255, 0, 0, 177, 50, 50}},
      {"PAM RGB_ALPHA",
       nullptr,
       rgbaPam,
       {},
       "transparency flattened onto black",
       {255, 0, 0, 0, 0, 0, 0, 128, 0}},
      {"PAM GRAYSCALE_ALPHA onto blue",
       nullptr,
       grayPam,
       {"--background", "blue"},
       "transparency flattened onto blue",
       {200, 200, 200, 0, 0, 255, 50, 50, 177}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string in = path(c.png ? "in.png" : "in.pam");
    if (c.png)
      writePng(in, *c.png);
    else
      writeFileBytes(in, Bytes(c.pam.begin(), c.pam.end()));
    std::vector<std::string> args{"encode", in, path("out.iff")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ToolRun run = runTool(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(contains(run.err, "ilbmtool: " + in + ": " + c.note))
        << run.err;
    std::string ppm = ok({"decode", path("out.iff"), "-", "--format", "ppm"});
    EXPECT_EQ(lastPixels(ppm, 3), c.pixels);
  }
}

TEST_F(Details, OpaquePicturesEncodeWithoutANote) {
  writePng(path("in.png"), rgbPicture(4, 2, false));
  ToolRun run = runTool({"encode", path("in.png"), path("out.iff")});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "");
}

TEST_F(Details, AnUnknownBackgroundIsAWrongCommandLine) {
  writePng(path("in.png"), rgbPicture(4, 2, false));
  for (const char *colour : {"mauve", "#12345", "#12345g"}) {
    SCOPED_TRACE(colour);
    ToolRun run = runTool(
        {"encode", path("in.png"), path("out.iff"), "--background", colour});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(contains(run.err, "unknown colour")) << run.err;
    EXPECT_FALSE(fileExists(path("out.iff")));
  }
}

}  // namespace
