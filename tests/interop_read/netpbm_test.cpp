// Pictures written by netpbm's ppmtoilbm, loaded through fltLoad, must show
// exactly the colours netpbm's ilbmtoppm reads from the same file; HAM
// pictures of fewer planes than HAM6 the colours ffmpeg shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/iff_builder.h"
#include "support/ilbm_pictures.h"
#include "support/load_harness.h"
#include "support/temp_dir.h"

namespace {

struct Rgb {
  uint8_t red, green, blue;
  bool operator==(const Rgb &) const = default;
};

struct Picture {
  int32_t width = 0, height = 0;
  std::vector<Rgb> pixels;  // row by row, top row first
};

bool onPath(const std::string &tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

bool run(const std::string &command) {
  return std::system(command.c_str()) == 0;
}

void writePpm(const std::string &path, const Picture &picture) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
  out.write(reinterpret_cast<const char *>(picture.pixels.data()),
            std::streamsize(picture.pixels.size() * 3));
}

// A mask of alternating bits (ppmtoilbm writes a mask plane only from one).
void writeMask(const std::string &path, int32_t width, int32_t height) {
  std::ofstream out(path, std::ios::binary);
  out << "P4\n" << width << " " << height << "\n";
  out << std::string(size_t((width + 7) / 8) * height, char(0xa5));
}

// A binary PPM with maxval 255; an empty picture when it is anything else.
Picture readPpm(const std::string &path) {
  std::vector<uint8_t> bytes = readFileBytes(path);
  std::string head(bytes.begin(),
                   bytes.begin() + std::min<size_t>(64, bytes.size()));
  std::istringstream in(head);
  std::string magic;
  int width = 0, height = 0, maxval = 0;
  in >> magic >> width >> height >> maxval;
  Picture picture;
  if (magic != "P6" || maxval != 255) return picture;
  size_t start = size_t(in.tellg()) + 1;
  if (bytes.size() < start + size_t(width) * height * 3) return picture;
  picture.width = width;
  picture.height = height;
  for (size_t i = 0; i < size_t(width) * height; ++i) {
    const uint8_t *p = &bytes[start + 3 * i];
    picture.pixels.push_back({p[0], p[1], p[2]});
  }
  return picture;
}

// The colour of pixel x of a row the filter delivered.
Rgb colourAt(const LoadResult &loaded, const InfoRecord &info,
             const std::vector<uint8_t> &row, int32_t x) {
  int32_t bits = info.bitsPerPixel;
  if (bits == 24) {
    const uint8_t *p = &row[3 * x];
    if (info.colorOrder == 1) return {p[2], p[1], p[0]};  // blue first
    return {p[0], p[1], p[2]};                            // HAM: red first
  }
  int32_t bit = x * bits;
  uint32_t value =
      (uint32_t(row[bit / 8]) << 8 |
       (bit / 8 + 1 < int32_t(row.size()) ? row[bit / 8 + 1] : 0)) >>
          (16 - bit % 8 - bits) &
      ((1u << bits) - 1);
  if (value >= loaded.palette.size()) return {1, 2, 3};  // never a real answer
  const PaletteEntry &e = loaded.palette[value];
  return {e.red, e.green, e.blue};
}

Picture loadThroughFilter(const std::string &path) {
  InfoResult described = describePicture(path);
  Picture picture;
  if (described.status != STATUS_OK) return picture;
  LoadSettings settings;
  settings.rowBytes = hostRowBytes(described.info);
  LoadResult loaded = loadPicture(path, settings);
  if (loaded.status != STATUS_OK) return picture;
  picture.width = described.info.width;
  picture.height = described.info.height;
  for (const LoadedStrip &strip : loaded.strips)
    for (int32_t x = 0; x < picture.width; ++x)
      picture.pixels.push_back(
          colourAt(loaded, described.info, strip.pixels, x));
  return picture;
}

// colours distinct colours (0 for a different colour almost everywhere),
// laid out with runs and noise so that ByteRun1 has both kinds of record.
Picture testPicture(int32_t width, int32_t height, int colours) {
  Picture picture{width, height, {}};
  uint32_t seed = 12345;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      seed = seed * 1103515245 + 12345;
      uint32_t n = (y % 3 == 0) ? uint32_t(x / 9 + y) : (seed >> 16);
      if (colours > 0) n %= uint32_t(colours);
      picture.pixels.push_back(
          {uint8_t(n * 37 + 11), uint8_t(n * 91 + 7), uint8_t(255 - n * 53)});
    }
  return picture;
}

TEST(NetpbmInterop, SameColoursAsIlbmtoppm) {
#if defined(_WIN32)
  GTEST_SKIP() << "netpbm's ppmtoilbm and ilbmtoppm run on the Debian build "
                  "host; this Windows build does not reach them";
#endif
  if (!onPath("ppmtoilbm") || !onPath("ilbmtoppm"))
    GTEST_SKIP() << "netpbm's ppmtoilbm and ilbmtoppm are not installed "
                    "(./dev deps installs the netpbm package)";
  struct Case {
    const char *name;
    int colours;
    std::string options;
    int32_t bitsPerPixel;
  } cases[] = {
      {"1 plane, ByteRun1", 2, "-fixplanes 1 -compress", 1},
      {"2 planes, raw", 4, "-fixplanes 2 -nocompress", 2},
      {"4 planes, ByteRun1", 16, "-fixplanes 4 -compress", 4},
      {"5 planes, raw", 32, "-fixplanes 5 -nocompress", 5},
      {"8 planes, ByteRun1", 256, "-fixplanes 8 -compress", 8},
      {"8 planes, raw", 200, "-fixplanes 8 -nocompress", 8},
      {"4 planes, mask plane", 16, "-fixplanes 4 -maskfile MASK", 4},
      {"1 plane, mask plane, raw", 2, "-fixplanes 1 -maskfile MASK -nocompress",
       1},
      {"24 bits, ByteRun1", 0, "-24force -compress", 24},
      {"24 bits, raw", 0, "-24force -nocompress", 24},
      {"HAM6", 0, "-ham6", 24},
      {"HAM8", 0, "-ham8 -nocompress", 24},
  };
  for (const Case &c : cases) {
    for (auto [width, height] : {std::pair{37, 11}, std::pair{160, 4}}) {
      TempDir dir;
      std::string ppm = dir.file("in.ppm"), ilbm = dir.file("p.ilbm"),
                  back = dir.file("back.ppm");
      writePpm(ppm, testPicture(width, height, c.colours));
      std::string options = c.options;
      if (size_t at = options.find("MASK"); at != std::string::npos) {
        writeMask(dir.file("mask.pbm"), width, height);
        options.replace(at, 4, "'" + dir.file("mask.pbm") + "'");
      }
      ASSERT_TRUE(run("ppmtoilbm -quiet " + options + " '" + ppm + "' > '" +
                      ilbm + "'"))
          << c.name;
      ASSERT_TRUE(run("ilbmtoppm -quiet '" + ilbm + "' > '" + back + "'"))
          << c.name;
      if (c.options.find("-maskfile") != std::string::npos) {
        EXPECT_EQ(readFileBytes(ilbm).at(12 + 8 + 9), 1) << c.name;
      }
      Picture expected = readPpm(back);
      ASSERT_EQ(expected.width, width) << c.name << ": ilbmtoppm's output";
      EXPECT_EQ(describePicture(ilbm).info.bitsPerPixel, c.bitsPerPixel)
          << c.name;
      Picture loaded = loadThroughFilter(ilbm);
      ASSERT_EQ(loaded.width, width) << c.name;
      ASSERT_EQ(loaded.height, height) << c.name;
      EXPECT_TRUE(loaded.pixels == expected.pixels) << c.name << ", " << width;
    }
  }
}

// A HAM picture of `planes` planes (raw rows, 16 colours) of pseudo-random
// codes: every control its planes can form. Each row starts with a palette
// code: readers differ on the colour before a row (ffmpeg takes colour 0,
// the filter black).
Bytes hamPicture(int32_t width, int32_t height, int planes) {
  Bytes body;
  uint32_t seed = 99;
  for (int32_t y = 0; y < height; ++y) {
    std::vector<uint32_t> codes;
    for (int32_t x = 0; x < width; ++x) {
      seed = seed * 1103515245 + 12345;
      uint32_t bits = x == 0 ? std::min(planes, 4) : planes;
      codes.push_back((seed >> 16) & ((1u << bits) - 1));
    }
    Bytes row = planarRow(codes, planes);
    body.insert(body.end(), row.begin(), row.end());
  }
  return ilbmForm(
      pictureFields(uint16_t(width), uint16_t(height), uint8_t(planes), 0),
      {camg(0x800), cmap(colourRamp(16))}, body);
}

// ffmpeg's rgb24 of a picture, empty when it reads none.
std::vector<uint8_t> ffmpegRgb(const std::string &file, const TempDir &dir) {
  std::string out = dir.file("ffmpeg.rgb");
  if (!run("ffmpeg -v error -nostdin -y -i '" + file +
           "' -f rawvideo -pix_fmt rgb24 '" + out + "'"))
    return {};
  return readFileBytes(out);
}

// The display keeps 4 bits of a component; ffmpeg widens a changed one by
// repeating them, the filter keeps the colour's low bits before: the high 4
// bits of every component agree, and with them which pixels a code sets
// from the palette and which it changes.
TEST(FfmpegInterop, HamOfFewerPlanesShowsWhatFfmpegShows) {
#if defined(_WIN32)
  GTEST_SKIP() << "ffmpeg runs on the Debian build host only";
#endif
  if (!onPath("ffmpeg"))
    GTEST_SKIP() << "ffmpeg is not installed (./dev deps installs it)";
  const int32_t width = 64, height = 16;
  for (int planes : {3, 4, 5, 6}) {
    TempDir dir;
    std::string file = dir.file("ham.iff");
    writeFileBytes(file, hamPicture(width, height, planes));
    std::vector<uint8_t> peer = ffmpegRgb(file, dir);
    ASSERT_EQ(peer.size(), size_t(3 * width * height)) << planes;
    Picture ours = loadThroughFilter(file);
    ASSERT_EQ(ours.pixels.size(), size_t(width * height)) << planes;
    int differing = 0;
    for (size_t i = 0; i < ours.pixels.size(); ++i) {
      const Rgb &o = ours.pixels[i];
      const uint8_t *p = &peer[3 * i];
      if ((o.red ^ p[0]) >> 4 || (o.green ^ p[1]) >> 4 || (o.blue ^ p[2]) >> 4)
        ++differing;
    }
    EXPECT_EQ(differing, 0) << planes << " planes: of " << width * height;
  }
}

}  // namespace
