// Pictures written by fltSave, read back by other programs: netpbm's
// ilbmtoppm and ffmpeg must see exactly the colours that were saved.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "support/save_host.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Why a peer program cannot be run here, or nothing when it can.
std::string whyUnavailable(const std::string &tool) {
#if defined(_WIN32)
  return tool + " is a Debian program; the Windows build's tests cannot run it";
#else
  std::string probe = "command -v " + tool + " >/dev/null 2>&1";
  if (std::system(probe.c_str()) == 0) return "";
  return tool + " is missing (./dev deps installs it)";
#endif
}

Bytes runCapturing(const std::string &command) {
  Bytes out;
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  uint8_t buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.insert(out.end(), buffer, buffer + n);
  if (pclose(pipe) != 0) out.clear();
  return out;
}

// The pixels of a binary PPM (P6, maxval 255) as red, green, blue bytes.
Bytes ppmPixels(const Bytes &ppm, int32_t *width, int32_t *height) {
  std::string header(ppm.begin(),
                     ppm.begin() + std::min<size_t>(ppm.size(), 64));
  int maxval = 0, consumed = 0;
  if (std::sscanf(header.c_str(), "P6 %d %d %d%n", width, height, &maxval,
                  &consumed) != 3 ||
      maxval != 255)
    return {};
  return Bytes(ppm.begin() + consumed + 1, ppm.end());
}

struct Saved {
  int32_t width, height, depth;
  Bytes expectedRgb;  // what a reader must show, row by row
  std::string file;
};

// A random picture at `depth` saved as a single-picture file; the colours
// for depths up to 8 come from a random palette.
Saved saveRandom(const TempDir &dir, int32_t width, int32_t height,
                 int32_t depth, int32_t formatCode, uint32_t seed) {
  std::mt19937 random(seed);
  Saved saved{
      width, height, depth, {}, dir.file("p" + std::to_string(seed) + ".iff")};
  VxBitmap *bitmap = vxBitmapCreate(width, height, depth, 0);
  SaveSetup setup(&bitmap->base, saved.file, formatCode, depth);
  std::vector<uint32_t> palette;
  if (depth <= 8)
    for (int32_t i = 0; i < (1 << depth); ++i) {
      palette.push_back(random() & 0xffffff);
      setup.host.setColour(i, palette[i] >> 16, palette[i] >> 8, palette[i]);
    }
  uint32_t mask = depth == 24 ? 0xffffff : (1u << depth) - 1;
  for (int32_t y = 0; y < height; ++y) {
    std::vector<uint32_t> values(width);
    for (uint32_t &v : values) {
      v = random() & mask;
      uint32_t rgb = depth == 24 ? v : palette[v];
      saved.expectedRgb.insert(
          saved.expectedRgb.end(),
          {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
    }
    setup.host.rows.push_back(packPixelRow(values, depth));
  }
  EXPECT_EQ(setup.save(), STATUS_OK);
  vxBitmapDestroy(bitmap);
  return saved;
}

struct Shape {
  int32_t width, height, depth;
};
const Shape kShapes[] = {{97, 61, 4}, {33, 7, 1},  {17, 9, 5},
                         {40, 12, 8}, {23, 5, 24}, {1, 3, 8}};

void expectPeerReads(const char *tool,
                     const std::function<Bytes(const Saved &)> &read) {
  TempDir dir;
  uint32_t seed = 1;
  for (int32_t code : {FMT_ILBM_PACKED, FMT_ILBM_RAW})
    for (const Shape &shape : kShapes) {
      Saved saved =
          saveRandom(dir, shape.width, shape.height, shape.depth, code, seed++);
      SCOPED_TRACE(testing::Message()
                   << tool << ": " << shape.width << "x" << shape.height
                   << " at " << shape.depth << " bits, code " << code);
      Bytes rgb = read(saved);
      ASSERT_EQ(rgb.size(), saved.expectedRgb.size());
      size_t wrong = 0;
      for (size_t i = 0; i < rgb.size(); i += 3)
        wrong += !std::equal(rgb.begin() + i, rgb.begin() + i + 3,
                             saved.expectedRgb.begin() + i);
      EXPECT_EQ(wrong, 0u) << "pixels with other colours";
    }
}

TEST(PeerReaders, IlbmtoppmSeesTheSavedColours) {
  if (std::string why = whyUnavailable("ilbmtoppm"); !why.empty())
    GTEST_SKIP() << why;
  expectPeerReads("ilbmtoppm", [](const Saved &saved) {
    int32_t width = 0, height = 0;
    Bytes pixels =
        ppmPixels(runCapturing("ilbmtoppm '" + saved.file + "' 2>/dev/null"),
                  &width, &height);
    EXPECT_EQ(width, saved.width);
    EXPECT_EQ(height, saved.height);
    return pixels;
  });
}

TEST(PeerReaders, FfmpegSeesTheSavedColours) {
  if (std::string why = whyUnavailable("ffmpeg"); !why.empty())
    GTEST_SKIP() << why;
  expectPeerReads("ffmpeg", [](const Saved &saved) {
    return runCapturing("ffmpeg -v error -nostdin -i '" + saved.file +
                        "' -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
  });
}

// ffprobe's sample aspect ratio is the BMHD's aspect pair: it must read
// square for pictures of every shape, or players stretch them.
TEST(PeerReaders, FfprobeSeesSquarePixels) {
  if (std::string why = whyUnavailable("ffprobe"); !why.empty())
    GTEST_SKIP() << why;
  TempDir dir;
  uint32_t seed = 100;
  for (Shape shape : {Shape{640, 480, 8}, Shape{320, 200, 4}, Shape{17, 3, 24},
                      Shape{1, 256, 1}}) {
    Saved saved = saveRandom(dir, shape.width, shape.height, shape.depth,
                             FMT_ILBM_PACKED, seed++);
    Bytes out = runCapturing(
        "ffprobe -v error -select_streams v:0 -show_entries "
        "stream=width,height,sample_aspect_ratio -of csv=p=0 '" +
        saved.file + "'");
    std::string line(out.begin(), out.end());
    std::string expected = std::to_string(shape.width) + "," +
                           std::to_string(shape.height) + ",1:1";
    EXPECT_EQ(line.substr(0, line.find_last_not_of("\n") + 1), expected);
  }
}

}  // namespace
