// Every kind of ILBM picture the filter reads opens in every host (ilbmtool
// decode to PNG, the gdk-pixbuf loader, the web module's C interface) with
// the same pixels: the colours netpbm's ilbmtoppm reads from the same file,
// and the alpha of the format's rules as the hosts document them. A mask
// plane is alpha 0 where its bit is 0, at every depth; a transparent colour
// (masking 2) is alpha 0 for that value where the rows are values (palette
// and gray pictures, Extra Halfbrite's too), and nothing for HAM and true
// colour (24 planes, or 3 x N of fewer bits each), whose rows are colours.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <tuple>

#include "host_decoders.h"
#include "support/iff_kinds.h"
#include "support/ilbm_pictures.h"
#include "support/temp_dir.h"

namespace {

constexpr uint32_t kHam = 0x800, kHalfbrite = 0x80;  // CAMG modes

struct Kind {
  const char *name;
  uint8_t planes;
  uint32_t camg;
  int colours;  // CMAP entries; 0: none (gray, or true colour)
  uint8_t compression;
  bool valuesShowAlpha;  // rows of values, which a transparent colour marks
};

void PrintTo(const Kind &kind, std::ostream *out) { *out << kind.name; }

const Kind kKinds[] = {
    {"planes_1", 1, 0, 2, 1, true},
    {"planes_2", 2, 0, 4, 0, true},
    {"planes_3", 3, 0, 8, 1, true},
    {"planes_4", 4, 0, 16, 1, true},
    {"planes_5", 5, 0, 32, 0, true},
    {"planes_6", 6, 0, 64, 1, true},
    {"planes_7", 7, 0, 128, 1, true},
    {"planes_8", 8, 0, 256, 1, true},
    {"ham6", 6, kHam, 16, 1, false},
    {"ham8", 8, kHam, 64, 1, false},
    // 32 colours given, the upper 32 their halves.
    {"extra_halfbrite", 6, kHalfbrite, 32, 1, true},
    {"true_colour_24", 24, 0, 0, 1, false},
    {"true_colour_12", 12, 0, 0, 0, false},
    {"gray_4_planes", 4, 0, 0, 1, true},
};

enum class Masking { None, MaskPlane, TransparentColour };
void PrintTo(Masking masking, std::ostream *out) { *out << int(masking); }
constexpr Masking kMaskings[] = {Masking::None, Masking::MaskPlane,
                                 Masking::TransparentColour};
const char *const kMaskingNames[] = {"plain", "mask_plane",
                                     "transparent_colour"};
// The value masking 2 names: used in every picture, HAM's a colour code.
constexpr int32_t kTransparentValue = 1;

constexpr uint16_t kWidth = 37, kHeight = 5;  // rows of 3 words, the last cut

// Values of every plane, from a hash: HAM's four controls, true colour's
// components and every palette entry all occur, with runs for ByteRun1.
KindSource sourceOf(const Kind &k, Masking masking) {
  KindSource s;
  s.width = kWidth, s.height = kHeight, s.planes = k.planes, s.camg = k.camg;
  uint32_t top = (1u << k.planes) - 1;
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x) {
      uint32_t run = x / 3 + y * 11;
      s.values.push_back((run * 0x9e3779b1u >> 7 ^ (x == y ? top : 0)) & top);
      if (masking == Masking::MaskPlane) s.mask.push_back((x + 2 * y) % 5 != 0);
    }
  if (k.colours) s.cmap = colourRamp(k.colours);
  if (masking == Masking::TransparentColour)
    s.transparentColour = kTransparentValue;
  return s;
}

// A P6 PPM as opaque RGBA; empty unless its maxval is 255.
Rgba fromPpm(const Bytes &bytes) {
  std::string text(bytes.begin(), bytes.end());
  std::istringstream in(text);
  std::string magic;
  Rgba picture;
  int maxval = 0;
  in >> magic >> picture.width >> picture.height >> maxval;
  in.get();
  size_t count = size_t(picture.width) * size_t(picture.height);
  size_t start = size_t(in.tellg());
  if (magic != "P6" || maxval != 255 || text.size() < start + 3 * count)
    return {};
  for (size_t i = 0; i < count; ++i) {
    const uint8_t *p = bytes.data() + start + 3 * i;
    picture.pixels.insert(picture.pixels.end(), {p[0], p[1], p[2], 255});
  }
  return picture;
}

bool run(const std::string &command) {
  return std::system(("(" + command + ") 2>/dev/null").c_str()) == 0;
}

// ilbmtoppm's colours (scaled to 255), with the alpha the rules give.
Rgba expectedOf(const std::string &path, const Kind &k, const KindSource &s,
                const TempDir &dir) {
  std::string ppm = dir.file("netpbm.ppm");
  EXPECT_TRUE(
      run("ilbmtoppm '" + path + "' | ppmtoppm | pnmdepth 255 >'" + ppm + "'"))
      << "ilbmtoppm";
  Rgba expected = fromPpm(readFileBytes(ppm));
  for (size_t i = 0; i < expected.pixels.size() / 4; ++i) {
    bool clear =
        s.mask.empty()
            ? k.valuesShowAlpha && s.values[i] == uint32_t(s.transparentColour)
            : s.mask[i] == 0;
    if (clear) expected.pixels[4 * i + 3] = 0;
  }
  return expected;
}

// ilbmtool's PNG, as gdk-pixbuf's PNG loader reads it (tRNS as alpha);
// `options` before the files.
Rgba byIlbmtool(const std::string &path, const TempDir &dir,
                const std::string &options = "") {
  std::string png = dir.file("ilbmtool.png");
  EXPECT_TRUE(run(std::string("'") + ILBMTOOL_PATH + "' decode -q " + options +
                  " '" + path + "' '" + png + "'"))
      << "ilbmtool decode " << options;
  return decodedByLoader(png);
}

using Case = std::tuple<Kind, Masking>;

class FilterKinds : public testing::TestWithParam<Case> {};

TEST_P(FilterKinds, ShowTheSamePixelsInEveryHost) {
  if (!run("command -v ilbmtoppm >/dev/null"))
    GTEST_SKIP() << "netpbm's ilbmtoppm gives the expected colours";
  const auto &[kind, masking] = GetParam();
  KindSource source = sourceOf(kind, masking);
  TempDir dir;
  std::string path = dir.file("picture.iff");
  writeFileBytes(path, ilbmKindFile(source, kind.compression));
  Rgba expected = expectedOf(path, kind, source, dir);
  ASSERT_EQ(expected.width, kWidth) << "ilbmtoppm read no picture";

  EXPECT_EQ(byIlbmtool(path, dir), expected) << "ilbmtool";
  EXPECT_EQ(decodedByLoader(path), expected) << "loader";
  EXPECT_EQ(decodedByModule(path), expected) << "module";
  // --opaque: the colours alone, whatever the masking.
  for (size_t i = 3; i < expected.pixels.size(); i += 4)
    expected.pixels[i] = 255;
  EXPECT_EQ(byIlbmtool(path, dir, "--opaque"), expected) << "ilbmtool --opaque";
}

INSTANTIATE_TEST_SUITE_P(Kinds, FilterKinds,
                         testing::Combine(testing::ValuesIn(kKinds),
                                          testing::ValuesIn(kMaskings)),
                         [](const auto &info) {
                           return std::string(std::get<0>(info.param).name) +
                                  "_" +
                                  kMaskingNames[int(std::get<1>(info.param))];
                         });

// Deep colour of more than 8 bits a component, which the hosts' reader does
// not decode: a mask plane leaves the picture the filter's, its colours as
// without the mask.
TEST(FilterKindsDeep, AMaskPlaneLeavesTheFiltersColours) {
  constexpr uint8_t kDeepPlanes = 30;  // 10 bits a component
  Kind deep{"deep", kDeepPlanes, 0, 0, 1, false};
  TempDir dir;
  std::string plain = dir.file("plain.iff"), masked = dir.file("masked.iff");
  writeFileBytes(plain, ilbmKindFile(sourceOf(deep, Masking::None), 1));
  writeFileBytes(masked, ilbmKindFile(sourceOf(deep, Masking::MaskPlane), 1));
  Rgba expected = decodedByModule(plain);
  ASSERT_EQ(expected.width, kWidth);

  EXPECT_EQ(byIlbmtool(masked, dir), expected) << "ilbmtool";
  EXPECT_EQ(decodedByLoader(masked), expected) << "loader";
  EXPECT_EQ(decodedByModule(masked), expected) << "module";
}

// Red, green, blue and alpha planes of `bits` (8 or 16) each, least
// significant first, red's first: each component from a formula, and the
// RGBA every host shows for it (the 16-bit components' high bytes).
struct RgbaPlanes {
  Bytes file;
  Rgba shown;
};

RgbaPlanes rgbaPlanes(int bits) {
  const int32_t width = kWidth, height = kHeight, planes = 4 * bits;
  const size_t rowBytes = size_t(width + 15) / 16 * 2;
  RgbaPlanes made;
  made.shown = {width, height, {}};
  Bytes body;
  for (int32_t y = 0; y < height; ++y) {
    std::vector<uint32_t> components;  // red, green, blue, alpha a pixel
    for (int32_t x = 0; x < width; ++x) {
      uint32_t top = (1u << bits) - 1;
      uint32_t values[4] = {uint32_t(x * 7919 + y * 104729) & top,
                            uint32_t(x * 31337 ^ y * 271) & top,
                            uint32_t(y * 65521 + x) & top,
                            uint32_t(x * 977 + y * 13) & top};
      for (uint32_t v : values) {
        components.push_back(v);
        made.shown.pixels.push_back(uint8_t(v >> (bits - 8)));
      }
    }
    for (int32_t p = 0; p < planes; ++p) {
      Bytes row(rowBytes);
      for (int32_t x = 0; x < width; ++x)
        if (components[size_t(4 * x + p / bits)] >> (p % bits) & 1)
          row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
      body.insert(body.end(), row.begin(), row.end());
    }
  }
  made.file = ilbmForm(
      pictureFields(uint16_t(width), uint16_t(height), uint8_t(planes), 0), {},
      body);
  return made;
}

// 32 planes are RGBA of 8 bits a component (as ffmpeg reads them), 64 of
// 16: every host shows the same pixels, with their alpha; --opaque the
// colours alone.
TEST(FilterKindsDeep, ThirtyTwoAndSixtyFourPlanesAreRgba) {
  for (int bits : {8, 16}) {
    SCOPED_TRACE(bits);
    RgbaPlanes made = rgbaPlanes(bits);
    TempDir dir;
    std::string path = dir.file("rgba.iff");
    writeFileBytes(path, made.file);
    EXPECT_EQ(byIlbmtool(path, dir), made.shown) << "ilbmtool";
    EXPECT_EQ(decodedByLoader(path), made.shown) << "loader";
    EXPECT_EQ(decodedByModule(path), made.shown) << "module";
    Rgba opaque = made.shown;
    for (size_t i = 3; i < opaque.pixels.size(); i += 4) opaque.pixels[i] = 255;
    EXPECT_EQ(byIlbmtool(path, dir, "--opaque"), opaque) << "ilbmtool --opaque";
    if (bits == 8 && run("command -v ffmpeg >/dev/null")) {
      std::string raw = dir.file("ffmpeg.rgba");
      ASSERT_TRUE(run("ffmpeg -v error -nostdin -y -i '" + path +
                      "' -f rawvideo -pix_fmt rgba '" + raw + "'"));
      EXPECT_EQ(readFileBytes(raw), made.shown.pixels) << "ffmpeg";
    }
  }
}

}  // namespace
