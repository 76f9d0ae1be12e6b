// ilbm-sample: writes a test picture of 256 colours for the demo and the
// benchmarks, as a PPM (colour) or PGM (gray levels), to a file or "-".
//
//   ilbm-sample ppm|pgm WIDTH HEIGHT OUT
//
// The picture mixes what real 256-colour pictures hold: wide rings of one
// colour (long runs), a checkerboard of small tiles, and a band of noise
// (no runs at all).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

uint8_t noiseAt(uint32_t x, uint32_t y) {
  uint32_t h = x * 374761393u + y * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<uint8_t>(h >> 24);
}

uint8_t colourIndexAt(int64_t x, int64_t y, int64_t width, int64_t height) {
  if (y * 8 / height == 5)
    return noiseAt(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
  if (x * 4 / width == 3)
    return ((x / 8 + y / 8) & 1) ? 17
                                 : static_cast<uint8_t>(200 + y * 40 / height);
  double dx = static_cast<double>(x - width / 3);
  double dy = static_cast<double>(y - height / 3);
  double ringWidth = static_cast<double>(width) / 48 + 1;
  return static_cast<uint8_t>(std::sqrt(dx * dx + dy * dy) / ringWidth * 3);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 5 ||
      (std::strcmp(argv[1], "ppm") && std::strcmp(argv[1], "pgm"))) {
    std::fprintf(stderr, "usage: ilbm-sample ppm|pgm WIDTH HEIGHT OUT\n");
    return 2;
  }
  bool colour = std::strcmp(argv[1], "ppm") == 0;
  long width = std::strtol(argv[2], nullptr, 10);
  long height = std::strtol(argv[3], nullptr, 10);
  if (width < 1 || height < 1 || width > 1 << 20 || height > 1 << 20) {
    std::fprintf(stderr, "ilbm-sample: WIDTH and HEIGHT must be 1 to %d\n",
                 1 << 20);
    return 2;
  }
  bool toStdout = std::strcmp(argv[4], "-") == 0;
  FILE *out = toStdout ? stdout : std::fopen(argv[4], "wb");
  if (!out) {
    std::perror(argv[4]);
    return 1;
  }
  uint8_t palette[256][3];  // a rainbow: neighbouring indexes look alike
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c)
      palette[i][c] = static_cast<uint8_t>(
          127.5 + 127.5 * std::cos((i / 256.0 - c / 3.0) * 6.283185307));
  std::fprintf(out, "%s\n%ld %ld\n255\n", colour ? "P6" : "P5", width, height);
  std::vector<uint8_t> row(static_cast<size_t>(width) * (colour ? 3 : 1));
  for (long y = 0; y < height; ++y) {
    for (long x = 0; x < width; ++x) {
      uint8_t index = colourIndexAt(x, y, width, height);
      if (colour)
        std::memcpy(&row[static_cast<size_t>(x) * 3], palette[index], 3);
      else
        row[static_cast<size_t>(x)] = index;
    }
    if (std::fwrite(row.data(), 1, row.size(), out) != row.size()) {
      std::perror(argv[4]);
      return 1;
    }
  }
  if ((toStdout ? std::fflush(out) : std::fclose(out)) != 0) {
    std::perror(argv[4]);
    return 1;
  }
  return 0;
}
