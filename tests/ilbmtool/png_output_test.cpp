// The PNG files decode writes, checked by independent readers: libpng
// (here), ffmpeg and pngcheck (when installed; ./dev deps installs them).
// Every kind of picture must give the pixels the PPM output has, at every
// --png-compression, in the one-piece stream of small pictures and the
// multi-band stream of large ones (compressed on many threads for one
// picture, on one in a batch: the bytes must not depend on it), whose
// joins python's zlib checks too.
#include <cstdlib>
#include <cstring>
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

// The PNG's image data, every IDAT joined, inflated by python's zlib: one
// stream, complete (its Adler-32 checked), nothing after it, and as many
// bytes as the rows filtered. Exit code 0 when so.
constexpr const char *kZlibCheck = R"(
import struct, sys, zlib
data, pos, idat = open(sys.argv[1], 'rb').read(), 8, b''
while pos < len(data):
    length, kind = struct.unpack('>I4s', data[pos:pos + 8])
    if kind == b'IDAT': idat += data[pos + 8:pos + 8 + length]
    pos += 12 + length
stream = zlib.decompressobj()
rows = stream.decompress(idat)
sys.exit(0 if stream.eof and not stream.unused_data and
         len(rows) == int(sys.argv[2]) else 1)
)";

// The pixels of `png` as libpng, ffmpeg (when installed) and pngcheck see
// them, against the PPM's; `deep`: 16-bit samples.
void expectPixelsOfPpm(const std::string &png,
                       const std::vector<uint8_t> &ppmBytes, bool deep) {
  std::vector<uint8_t> rgb = rgbOf(readPng(png));
  EXPECT_EQ(tailOf(ppmBytes, rgb.size()), rgb) << "libpng";
  if (installed("pngcheck")) {
    EXPECT_EQ(std::system(("pngcheck -q '" + png + "'").c_str()), 0);
  }
  if (!installed("ffmpeg")) return;
  std::string back = png + ".ppm";
  std::string command = "ffmpeg -loglevel error -y -i '" + png + "' -pix_fmt " +
                        (deep ? "rgb48be" : "rgb24") + " '" + back + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(tailOf(readFileBytes(back), rgb.size()), rgb) << "ffmpeg";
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
      expectPixelsOfPpm(png, ppmBytes, std::string(name) == "deep");
    }
  }
}

// Pictures of more than 8 MiB of filtered rows go in bands of 512 KiB, each
// compressed alone and joined to the next: bands that end on the
// picture's last row (the last band then empty), one row after it, HAM
// rows through bands, and palette rows of a pattern that shrinks so much
// that its bands are compressed again by zlib, primed with the rows before;
// and the smallest and oddest rows, in one piece.
TEST_F(PngOutput, BandsJoinIntoOneValidStreamOfThePixels) {
  struct Case {
    const char *name;
    size_t filteredBytes;  // rows x (bytes a row + its filter byte)
  };
  // 21845 RGB pixels a row: 65536 filtered bytes, 8 rows a band.
  writeNoisePpm(path("exact.ppm"), 21845, 136);
  ok({"encode", path("exact.ppm"), path("exact.iff")});
  writeNoisePpm(path("one-more.ppm"), 21845, 137);
  ok({"encode", path("one-more.ppm"), path("one-more.iff")});
  writeFileBytes(path("ham.iff"), hamPicture(2048, 1400));
  encodedPng("palette", palettePicture(4096, 2100, 256, 8));
  encodedPng("one-pixel", rgbPicture(1, 1, true), {"--depth", "24"});
  encodedPng("one-bit", palettePicture(1, 1, 2, 1));
  encodedPng("odd-rgb", rgbPicture(3, 5, true), {"--depth", "24"});
  encodedPng("odd-bits", palettePicture(13, 3, 2, 1));
  encodedPng("odd-nibbles", palettePicture(7, 4, 16, 4));
  const Case cases[] = {{"exact", 136 * 65536},
                        {"one-more", 137 * 65536},
                        {"ham", 1400 * (2048 * 3 + 1)},
                        {"palette", 2100 * 4097},
                        {"one-pixel", 4},
                        {"one-bit", 2},
                        {"odd-rgb", 5 * 10},
                        {"odd-bits", 3 * 3},
                        {"odd-nibbles", 4 * 5}};
  bool python = installed("python3");
  std::string check = path("zlib_check.py");
  writeFileBytes(check, std::vector<uint8_t>(
                            kZlibCheck, kZlibCheck + std::strlen(kZlibCheck)));
  for (const Case &c : cases) {
    std::string iff = path(std::string(c.name) + ".iff");
    std::string ppm = path(std::string(c.name) + ".ppm");
    ok({"decode", iff, ppm, "--format", "ppm"});
    std::vector<uint8_t> ppmBytes = readFileBytes(ppm);
    for (const char *level : {"fast", "default"}) {
      SCOPED_TRACE(std::string(c.name) + ", " + level);
      std::string png = path(std::string(c.name) + "-" + level + ".png");
      ok({"decode", iff, png, "--png-compression", level});
      expectPixelsOfPpm(png, ppmBytes, false);
      if (!python) continue;
      std::string command = "python3 '" + check + "' '" + png + "' " +
                            std::to_string(c.filteredBytes);
      EXPECT_EQ(std::system(command.c_str()), 0) << "python3 zlib";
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
