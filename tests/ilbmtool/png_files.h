// Small PNG files written and read with libpng, independently of ilbmtool,
// and large PPM files of noise.
#ifndef ILBM_TESTS_TOOL_PNG_FILES_H
#define ILBM_TESTS_TOOL_PNG_FILES_H

#include <cstdint>
#include <string>
#include <vector>

// One picture as PNG holds it. `samples`: one byte per sample, row after
// row (palette and gray: one per pixel; RGB: three; 16-bit samples two
// bytes, big-endian), at the PNG's own bit depth (no scaling).
struct PngPicture {
  int width = 0;
  int height = 0;
  int colourType = 0;  // PNG_COLOR_TYPE_*
  int bitDepth = 8;
  std::vector<uint8_t> palette;  // red, green, blue triples
  std::vector<uint8_t> samples;
  // The tRNS alphas of palette entries, or the tRNS gray value (-1: none),
  // and pHYs (0 when absent; a unit of -1 is written as unknown).
  std::vector<uint8_t> paletteAlphas = {};
  int transparentGray = -1;
  uint32_t pixelsPerUnitX = 0;
  uint32_t pixelsPerUnitY = 0;
  int physUnit = -1;
};

void writePng(const std::string &path, const PngPicture &picture);
// Throws std::runtime_error when the file is not a PNG.
PngPicture readPng(const std::string &path);

// A deterministic picture whose pixels use every colour of a palette of
// `colours` entries (distinct, not gray).
PngPicture palettePicture(int width, int height, int colours, int bitDepth);
// A gray picture of the given bit depth using every level.
PngPicture grayPicture(int width, int height, int bitDepth);
// An RGB picture of `width` x `height` with all-different colours when
// `manyColours`, else with the 5 colours of a small set.
PngPicture rgbPicture(int width, int height, bool manyColours);

// A binary PPM of random colours: it needs 24 planes and ByteRun1 cannot
// shrink it, so its ILBM is as large as its pixels.
void writeNoisePpm(const std::string &path, int width, int height);

#endif
