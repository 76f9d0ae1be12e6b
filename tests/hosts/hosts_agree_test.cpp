// The three hosts hold to one set of colour rules: the same pixels saved by
// ilbmtool encode (from a PPM or PAM), by the gdk-pixbuf loader
// (gdk_pixbuf_save) and by the web page's C interface (ilbm_save_rgba) make
// the same file, byte for byte: the same palette decision and the same
// flattened pixels. A page with a transparent colour decodes to the same
// RGBA in the loader and the module, and saves the same way again.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "host_decoders.h"
#include "support/ilbm_pictures.h"
#include "support/temp_dir.h"
#include "wasm/page_api.h"

namespace {

// Offsets in a single-picture file: "FORM" size "ILBM" "BMHD" size, then
// the BMHD's data, whose nPlanes byte is this; with up to 256 colours the
// CMAP follows the BMHD, its colours from this offset.
constexpr size_t kPlanesAt = 28;
constexpr size_t kCmapColoursAt = 48;

Rgba pictureOf(int32_t width, int32_t height, uint32_t (*colour)(int, int)) {
  Rgba picture{width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t c = colour(x, y);  // 0xRRGGBBAA
      picture.pixels.insert(
          picture.pixels.end(),
          {uint8_t(c >> 24), uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    }
  return picture;
}

// ilbmtool's input: a PPM when every pixel is opaque, else a PAM with alpha.
Bytes netpbmOf(const Rgba &picture, bool alpha) {
  std::string size =
      std::to_string(picture.width) + " " + std::to_string(picture.height);
  std::string head = alpha ? "P7\nWIDTH " + std::to_string(picture.width) +
                                 "\nHEIGHT " + std::to_string(picture.height) +
                                 "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE "
                                 "RGB_ALPHA\nENDHDR\n"
                           : "P6\n" + size + "\n255\n";
  Bytes out(head.begin(), head.end());
  for (size_t i = 0; i < picture.pixels.size(); i += 4)
    out.insert(out.end(), picture.pixels.begin() + long(i),
               picture.pixels.begin() + long(i) + (alpha ? 4 : 3));
  return out;
}

std::string savedByIlbmtool(const Rgba &picture, bool alpha,
                            const TempDir &dir) {
  std::string in = dir.file(alpha ? "in.pam" : "in.ppm");
  std::string out = dir.file("ilbmtool.iff");
  writeFileBytes(in, netpbmOf(picture, alpha));
  gchar *argv[] = {const_cast<gchar *>(ILBMTOOL_PATH),
                   const_cast<gchar *>("encode"), in.data(), out.data(),
                   nullptr};
  gint status = -1;
  gchar *err = nullptr;
  EXPECT_TRUE(g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_STDOUT_TO_DEV_NULL,
                           nullptr, nullptr, nullptr, &err, &status, nullptr));
  EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr)) << err;
  g_free(err);
  return out;
}

std::string savedByLoader(const Rgba &picture, bool alpha, const TempDir &dir) {
  std::string out = dir.file("loader.iff");
  GdkPixbuf *pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8,
                                     picture.width, picture.height);
  int channels = gdk_pixbuf_get_n_channels(pixbuf);
  for (int32_t y = 0; y < picture.height; ++y)
    for (int32_t x = 0; x < picture.width; ++x)
      std::copy_n(picture.at(x, y), channels,
                  gdk_pixbuf_get_pixels(pixbuf) +
                      size_t(y) * size_t(gdk_pixbuf_get_rowstride(pixbuf)) +
                      size_t(x) * size_t(channels));
  GError *error = nullptr;
  EXPECT_TRUE(gdk_pixbuf_save(pixbuf, out.c_str(), "ilbm", &error, nullptr))
      << (error ? error->message : "");
  g_clear_error(&error);
  g_object_unref(pixbuf);
  return out;
}

std::string savedByModule(const Rgba &picture, const TempDir &dir) {
  std::string out = dir.file("module.iff");
  EXPECT_EQ(ilbm_save_rgba(out.c_str(), picture.pixels.data(), picture.width,
                           picture.height, ILBM_PLACE_PICTURE, 1),
            1)
      << ilbm_last_error();
  return out;
}

// "" when the files hold the same bytes, else where they first differ.
std::string difference(const Bytes &a, const Bytes &b) {
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  if (at == a.size() && at == b.size()) return "";
  return "from byte " + std::to_string(at) + " of " + std::to_string(a.size()) +
         " against " + std::to_string(b.size());
}

struct Probe {
  int x, y;
  uint8_t red, green, blue;  // the saved pixel, alpha flattened onto black
};

struct Case {
  const char *name;
  int32_t width, height;
  bool alpha;                    // the loader's pixbuf and ilbmtool's PAM
  uint32_t (*colour)(int, int);  // 0xRRGGBBAA
  int planes;
  Bytes firstColours;  // the start of the CMAP: colours as they first appear
  std::vector<Probe> probes;
};

const Case kCases[] = {
    {"five_colours",
     17,
     3,
     false,
     [](int x, int) { return uint32_t(4 - x % 5) * 0x30201000u | 0xff; },
     3,
     {0xc0, 0x80, 0x40, 0x90, 0x60, 0x30},
     {}},
    {"exactly_256_colours",
     64,
     4,
     false,
     [](int x, int y) { return uint32_t(255 - x - 64 * y) << 16 | 0xff; },
     8,
     {0, 255, 0, 0, 254, 0},
     {}},
    {"257_colours",
     257,
     1,
     false,
     [](int x, int) { return uint32_t(x) * 0x01030500u | 0xff; },
     24,
     {},
     {}},
    {"gray_levels",
     100,
     2,
     false,
     [](int x, int y) { return uint32_t(200 - x - y) * 0x01010100u | 0xff; },
     7,
     {200, 200, 200, 199, 199, 199},
     {}},
    {"opaque_alpha_channel",
     9,
     2,
     true,
     [](int x, int) { return uint32_t(x) * 0x10204000u | 0xff; },
     4,
     {0, 0, 0, 0x10, 0x20, 0x40},
     {}},
    // Flattening rounds to the nearest: 1 at alpha 128 is 0.502 (1), at
    // alpha 127 0.498 (0); 200, 100, 50 at alpha 128 are 100.4, 50.2, 25.1.
    {"partial_alpha",
     4,
     1,
     true,
     [](int x, int) {
       const uint32_t pixels[] = {0x01010180, 0x0101017f, 0xc8643280,
                                  0xffffffff};
       return pixels[x];
     },
     2,
     {},
     {{0, 0, 1, 1, 1}, {1, 0, 0, 0, 0}, {2, 0, 100, 50, 25}}},
    // Alpha 0 leaves black whatever the colour; each other alpha of one
    // colour is a colour of its own once flattened: 251 colours, where the
    // colours with their alpha dropped would be 51.
    {"alpha_gradient",
     300,
     1,
     true,
     [](int x, int) {
       return (x < 50 ? uint32_t(x) * 0x05030100u : 0x80ff4000u) |
              uint32_t(x < 50 ? 0 : x - 45);
     },
     8,
     {0, 0, 0},
     {{49, 0, 0, 0, 0}, {299, 0, 127, 254, 64}}},
};

void PrintTo(const Case &c, std::ostream *out) { *out << c.name; }

class HostsAgree : public testing::TestWithParam<Case> {};

TEST_P(HostsAgree, OnThePaletteDecisionAndTheFlattenedPixels) {
  const Case &c = GetParam();
  TempDir dir;
  Rgba picture = pictureOf(c.width, c.height, c.colour);
  Bytes tool = readFileBytes(savedByIlbmtool(picture, c.alpha, dir));
  EXPECT_EQ(
      difference(readFileBytes(savedByLoader(picture, c.alpha, dir)), tool), "")
      << "the loader";
  EXPECT_EQ(difference(readFileBytes(savedByModule(picture, dir)), tool), "")
      << "the module";

  ASSERT_GT(tool.size(), kCmapColoursAt + c.firstColours.size());
  EXPECT_EQ(tool[kPlanesAt], c.planes);
  EXPECT_EQ(Bytes(tool.begin() + kCmapColoursAt,
                  tool.begin() + long(kCmapColoursAt + c.firstColours.size())),
            c.firstColours);
  Rgba saved = decodedByModule(dir.file("ilbmtool.iff"));
  for (const Probe &p : c.probes)
    EXPECT_EQ(Bytes(saved.at(p.x, p.y), saved.at(p.x, p.y) + 4),
              (Bytes{p.red, p.green, p.blue, 255}))
        << "pixel " << p.x << ", " << p.y;
}

INSTANTIATE_TEST_SUITE_P(Pictures, HostsAgree, testing::ValuesIn(kCases),
                         [](const auto &info) { return info.param.name; });

// Decoded, the transparent colour is alpha 0 in both hosts that make RGBA;
// saved again, each host flattens it as ilbmtool flattens a PAM of it.
TEST(HostsAgreeOnATransparentColour, DecodedAndSavedAgain) {
  TempDir dir;
  std::string masked = dir.file("masked.iff");
  BmhdFields fields = pictureFields(4, 1, 2, 0, 2);  // masking 2
  fields.transparentColour = 1;
  writeFileBytes(masked,
                 ilbmForm(fields, {cmap({10, 20, 30, 40, 50, 60, 70, 80, 90})},
                          planarRow({0, 1, 2, 1}, 2)));
  Rgba decoded = decodedByModule(masked);
  EXPECT_EQ(decoded.pixels, (Bytes{10, 20, 30, 255, 40, 50, 60, 0, 70, 80, 90,
                                   255, 40, 50, 60, 0}));
  EXPECT_EQ(decodedByLoader(masked).pixels, decoded.pixels);

  Bytes tool = readFileBytes(savedByIlbmtool(decoded, true, dir));
  EXPECT_EQ(difference(readFileBytes(savedByLoader(decoded, true, dir)), tool),
            "")
      << "the loader";
  EXPECT_EQ(difference(readFileBytes(savedByModule(decoded, dir)), tool), "")
      << "the module";
  EXPECT_EQ(
      decodedByModule(dir.file("module.iff")).pixels,
      (Bytes{10, 20, 30, 255, 0, 0, 0, 255, 70, 80, 90, 255, 0, 0, 0, 255}));
}

}  // namespace
