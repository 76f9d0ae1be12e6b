// The PNG files decode writes, checked by independent readers: libpng
// (here), ffmpeg and pngcheck (when installed; ./dev deps installs them).
// Every kind of picture must give the pixels the PPM output has, at every
// --png-compression, in the one-piece stream of small pictures and the
// multi-band stream of large ones (compressed on many threads for one
// picture, on one in a batch: the bytes must not depend on it).
#include <cstdlib>
#include <random>

#include "tool_fixture.h"

namespace {

using PngOutput = ToolTest;

bool installed(const char *program) {
  std::string probe = std::string("command -v ") + program + " >/dev/null";
  return std::system(probe.c_str()) == 0;
}

// The last `bytes` bytes of a PPM: its pixels.
std::vector<uint8_t> tailOf(const std::vector<uint8_t> &file, size_t bytes) {
  if (file.size() < bytes) return {};
  return std::vector<uint8_t>(file.end() - static_cast<long>(bytes),
                              file.end());
}

// A PNG of 8-bit RGB, palette or gray as RGB bytes.
std::vector<uint8_t> rgbOf(const PngPicture &png) {
  std::vector<uint8_t> rgb;
  int maximum = (1 << png.bitDepth) - 1;
  for (uint8_t s : png.samples) {
    if (png.colourType == 3) {
      rgb.insert(rgb.end(), png.palette.begin() + 3 * s,
                 png.palette.begin() + 3 * s + 3);
    } else if (png.colourType == 0) {
      auto v = static_cast<uint8_t>(s * 255 / maximum);
      rgb.insert(rgb.end(), {v, v, v});
    } else {
      rgb.push_back(s);
    }
  }
  return rgb;
}

// A HAM6 picture of random codes over a 16-colour map, stored raw.
Bytes hamPicture(uint16_t width, uint16_t height) {
  std::mt19937 random(7);
  Bytes palette, body(static_cast<size_t>(height) * 6 * (width / 8));
  for (int i = 0; i < 48; ++i)
    palette.push_back(static_cast<uint8_t>(random()));
  for (uint8_t &b : body) b = static_cast<uint8_t>(random());
  return ilbmPicture(BmhdFields{width, height, 6},
                     join({cmap(palette), camg(0x800)}), body);
}

// A picture of 48 planes (16-bit RGB) of random bits, stored raw.
Bytes deepPicture(uint16_t width, uint16_t height) {
  std::mt19937 random(9);
  Bytes body(static_cast<size_t>(height) * 48 * (width / 8));
  for (uint8_t &b : body) b = static_cast<uint8_t>(random());
  return ilbmPicture(BmhdFields{width, height, 48}, {}, body);
}

TEST_F(PngOutput, EveryReaderSeesThePixelsOfThePpm) {
  // Pictures above 8 MiB of rows go in bands: the noise one is 64000 pixels
  // wide (the widest the filter reads), one row per band, each primed from
  // the row before.
  writeNoisePpm(path("wide.ppm"), 64000, 46);
  ok({"encode", path("wide.ppm"), path("wide.iff")});
  encodedPng("bands", rgbPicture(1500, 2000, true));
  // 16-bit RGB, 64000 wide: 23 bands of a row each, fewer than the bands
  // the writer keeps in flight.
  writeFileBytes(path("deep.iff"), deepPicture(64000, 23));
  encodedPng("one-row", rgbPicture(300, 1, true));
  encodedPng("two", palettePicture(33, 7, 2, 1));
  encodedPng("sixteen", palettePicture(61, 5, 16, 4));
  encodedPng("indexed", palettePicture(40, 30, 200, 8));
  encodedPng("gray", grayPicture(17, 9, 4));
  writeFileBytes(path("ham.iff"), hamPicture(64, 40));
  bool ffmpeg = installed("ffmpeg"), pngcheck = installed("pngcheck");
  for (const char *name : {"wide", "bands", "deep", "one-row", "two", "sixteen",
                           "indexed", "gray", "ham"}) {
    std::string iff = path(std::string(name) + ".iff");
    std::string ppm = path(std::string(name) + ".ppm");
    ok({"decode", iff, ppm, "--format", "ppm"});
    std::vector<uint8_t> ppmBytes = readFileBytes(ppm);
    for (const char *level : {"fast", "default", "small"}) {
      SCOPED_TRACE(std::string(name) + ", " + level);
      std::string png = path(std::string(name) + "-" + level + ".png");
      ok({"decode", iff, png, "--png-compression", level});
      std::vector<uint8_t> rgb = rgbOf(readPng(png));
      EXPECT_EQ(tailOf(ppmBytes, rgb.size()), rgb) << "libpng";
      if (pngcheck) {
        EXPECT_EQ(std::system(("pngcheck -q '" + png + "'").c_str()), 0);
      }
      if (!ffmpeg) continue;
      std::string back = path("ffmpeg.ppm");
      const char *format = std::string(name) == "deep" ? "rgb48be" : "rgb24";
      std::string command = "ffmpeg -loglevel error -y -i '" + png +
                            "' -pix_fmt " + format + " '" + back + "'";
      ASSERT_EQ(std::system(command.c_str()), 0);
      EXPECT_EQ(tailOf(readFileBytes(back), rgb.size()), rgb) << "ffmpeg";
    }
  }
}

TEST_F(PngOutput, ABatchWritesTheBytesOfASingleDecode) {
  encodedPng("bands", rgbPicture(1500, 2000, true));
  ok({"decode", path("bands.iff"), path("single.png")});
  ok({"decode", "-o", path("batch"), path("bands.iff"), "-q"});
  EXPECT_EQ(readFileBytes(path("batch/bands.png")),
            readFileBytes(path("single.png")));
}

}  // namespace
