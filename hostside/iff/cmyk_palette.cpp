#include "hostside/iff/cmyk_palette.h"

#include <algorithm>

#include "format/chunk_header.h"

namespace {

constexpr size_t kInks = 4;           // cyan, magenta, yellow, black
constexpr size_t kMostColours = 256;  // what 8 planes can name

}  // namespace

uint8_t lightLeft(uint8_t ink, uint8_t black) {
  constexpr unsigned kFull = 255;
  return static_cast<uint8_t>(((kFull - ink) * (kFull - black) + kFull - 1) /
                              kFull);
}

std::vector<uint8_t> cmykPaletteOf(const BoundedFile &file,
                                   const ChunkEntry &chunk) {
  size_t colours = std::min<size_t>(chunk.size / kInks, kMostColours);
  std::vector<uint8_t> inks(colours * kInks);
  file.read(chunk.at + kChunkHeaderBytes, inks.data(), inks.size());
  std::vector<uint8_t> rgb;
  for (size_t i = 0; i < colours; ++i) {
    const uint8_t *c = &inks[kInks * i];
    for (size_t ink = 0; ink < 3; ++ink) rgb.push_back(lightLeft(c[ink], c[3]));
  }
  return rgb;
}
