// gdk_pixbuf_save(..., "ilbm", ...): the smallest palette depth or 24
// planes, either body coding, alpha flattened as ilbmtool flattens it; read
// back by the loader and by netpbm's ilbmtoppm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "loader_host.h"
#include "support/temp_dir.h"

namespace {

// Offsets in a single-picture file: "FORM" size "ILBM" "BMHD" size, then
// the BMHD's data, whose nPlanes and compression bytes are these.
constexpr size_t kPlanesAt = 28;
constexpr size_t kCompressionAt = 30;

struct Saved {
  const char *name;
  int width, height;
  bool alpha;
  uint32_t (*colour)(int x, int y);  // 0xRRGGBBAA
  int planes;
};

const Saved kSaved[] = {
    {"two_colours", 33, 5, false,
     [](int x, int y) -> uint32_t {
       return (x + y) % 2 ? 0xffffffff : 0x000000ff;
     },
     1},
    {"five_colours", 17, 3, false,
     [](int x, int) -> uint32_t {
       return uint32_t(x % 5) * 0x30201000u | 0xff;
     },
     3},
    {"256_colours", 64, 4, false,
     [](int x, int y) -> uint32_t { return uint32_t(x + 64 * y) << 8 | 0xff; },
     8},
    {"257_colours", 257, 1, false,
     [](int x, int) -> uint32_t { return uint32_t(x) * 0x01030500u | 0xff; },
     24},
    {"rgba_fully_opaque", 9, 2, true,
     [](int x, int) -> uint32_t { return uint32_t(x) * 0x10204000u | 0xff; },
     4},
};

struct PpmImage {
  int width = 0, height = 0;
  Bytes rgb;
};

// ilbmtoppm's output: P6, a maximum of 255.
PpmImage ilbmtoppmOf(const std::string &file) {
  Ran ran = run({"ilbmtoppm", file}, file + ".ppm");
  EXPECT_EQ(ran.status, 0) << ran.err;
  Bytes bytes = readFileBytes(file + ".ppm");
  std::string head(bytes.begin(),
                   bytes.begin() + std::min<size_t>(bytes.size(), 32));
  PpmImage image;
  int maxval = 0, used = 0;
  if (std::sscanf(head.c_str(), "P6 %d %d %d%n", &image.width, &image.height,
                  &maxval, &used) != 3 ||
      maxval != 255)
    return {};
  image.rgb.assign(bytes.begin() + used + 1, bytes.end());
  return image;
}

std::string differenceFromPpm(const GdkPixbuf *pixbuf, const PpmImage &ppm) {
  int width = gdk_pixbuf_get_width(pixbuf);
  int height = gdk_pixbuf_get_height(pixbuf);
  if (ppm.width != width || ppm.height != height ||
      ppm.rgb.size() != size_t(width) * height * 3)
    return "ilbmtoppm gave " + std::to_string(ppm.width) + "x" +
           std::to_string(ppm.height);
  int channels = gdk_pixbuf_get_n_channels(pixbuf);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) {
        guchar ours = gdk_pixbuf_read_pixels(
            pixbuf)[y * gdk_pixbuf_get_rowstride(pixbuf) + x * channels + c];
        if (ours != ppm.rgb[(size_t(y) * width + x) * 3 + c])
          return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
  return "";
}

std::string saveAs(const GdkPixbuf *pixbuf, const std::string &file,
                   const char *compression) {
  GError *error = nullptr;
  bool saved =
      gdk_pixbuf_save(const_cast<GdkPixbuf *>(pixbuf), file.c_str(), "ilbm",
                      &error, "compression", compression, nullptr);
  std::string message = saved ? "" : error ? error->message : "?";
  g_clear_error(&error);
  return message;
}

class SaveRoundTrip
    : public testing::TestWithParam<std::tuple<Saved, const char *>> {};

TEST_P(SaveRoundTrip, ReadsBackByTheLoaderAndByIlbmtoppm) {
  const auto &[saved, compression] = GetParam();
  TempDir dir;
  PixbufPtr source =
      makePixbuf(saved.width, saved.height, saved.alpha, saved.colour);
  std::string file = dir.file("saved.iff");
  ASSERT_EQ(saveAs(source.get(), file, compression), "");

  Bytes bytes = readFileBytes(file);
  ASSERT_GT(bytes.size(), kCompressionAt);
  EXPECT_EQ(bytes[kPlanesAt], saved.planes);
  EXPECT_EQ(bytes[kCompressionAt], std::string(compression) == "none" ? 0 : 1);

  Loaded loaded = loadWith(LoadPath::File, file);
  ASSERT_TRUE(loaded.pixbuf) << loaded.error;
  PixbufPtr opaque(gdk_pixbuf_add_alpha(source.get(), FALSE, 0, 0, 0));
  PixbufPtr back(gdk_pixbuf_add_alpha(loaded.pixbuf.get(), FALSE, 0, 0, 0));
  EXPECT_EQ(pixelDifference(back.get(), opaque.get()), "");
  EXPECT_EQ(differenceFromPpm(loaded.pixbuf.get(), ilbmtoppmOf(file)), "");
}

INSTANTIATE_TEST_SUITE_P(Pixbuf, SaveRoundTrip,
                         testing::Combine(testing::ValuesIn(kSaved),
                                          testing::Values("byterun1", "none")),
                         [](const auto &info) {
                           return std::string(std::get<0>(info.param).name) +
                                  "_" + std::get<1>(info.param);
                         });

// Partly transparent pixels come out as ilbmtool encode makes them of the
// same picture as a PNG: flattened onto black.
TEST(PixbufSave, AlphaIsFlattenedAsIlbmtoolFlattensIt) {
  TempDir dir;
  PixbufPtr source = makePixbuf(40, 3, true, [](int x, int y) -> uint32_t {
    return 0xc8643200u | uint32_t(x * 6 + y * 20) % 256;
  });
  std::string ours = dir.file("ours.iff"), png = dir.file("source.png");
  ASSERT_EQ(saveAs(source.get(), ours, "byterun1"), "");
  ASSERT_TRUE(
      gdk_pixbuf_save(source.get(), png.c_str(), "png", nullptr, nullptr));
  std::string tools = dir.file("ilbmtool.iff");
  Ran ran = run({ILBMTOOL_PATH, "encode", png, tools});
  ASSERT_EQ(ran.status, 0) << ran.err;

  Loaded a = loadWith(LoadPath::File, ours),
         b = loadWith(LoadPath::File, tools);
  ASSERT_TRUE(a.pixbuf && b.pixbuf) << a.error << b.error;
  EXPECT_FALSE(gdk_pixbuf_get_has_alpha(a.pixbuf.get()));
  EXPECT_EQ(pixelDifference(a.pixbuf.get(), b.pixbuf.get()), "");
}

TEST(PixbufSave, UnknownCompressionIsRefused) {
  TempDir dir;
  PixbufPtr source =
      makePixbuf(4, 4, false, [](int, int) -> uint32_t { return 0xff; });
  GError *error = nullptr;
  std::string file = dir.file("refused.iff");
  EXPECT_FALSE(gdk_pixbuf_save(source.get(), file.c_str(), "ilbm", &error,
                               "compression", "lzw", nullptr));
  ASSERT_TRUE(error);
  EXPECT_TRUE(
      g_error_matches(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_BAD_OPTION));
  EXPECT_NE(std::string(error->message).find("lzw"), std::string::npos);
  g_clear_error(&error);
}

}  // namespace
