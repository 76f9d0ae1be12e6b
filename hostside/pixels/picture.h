// Pictures as the tool passes them between readers, the filter and writers:
// a header and rows handed over one at a time, top row first.
//
// Row layouts, one row of `width` pixels:
//   Indexed, Gray: one byte per pixel (palette index, or gray level index)
//   Rgb8:          three bytes per pixel, red, green, blue
//   Rgb16:         six bytes per pixel, red, green, blue, each big-endian
//   Rgba8:         four bytes per pixel, red, green, blue, alpha (0 is
//                  transparent): a picture with a mask plane, or 32 planes
//   Rgba16:        eight bytes per pixel, red, green, blue, alpha, each
//                  big-endian: 64 planes
#ifndef HOSTSIDE_PICTURE_H
#define HOSTSIDE_PICTURE_H

#include <cstddef>
#include <cstdint>
#include <vector>

enum class PixelKind { Indexed, Gray, Rgb8, Rgb16, Rgba8, Rgba16 };

struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const Rgb &) const = default;
};

struct PictureHeader {
  int32_t width = 0;
  int32_t height = 0;
  PixelKind kind = PixelKind::Rgb8;
  // Gray: the number of evenly spaced levels, 2 to 256 (level i of n is
  // i * 255 / (n - 1)). Unused otherwise.
  int32_t grayLevels = 0;
  // Indexed: the colours, at most 256.
  std::vector<Rgb> palette;
  // Indexed, Gray: the pixel value shown transparent, or -1 for none.
  int32_t transparentIndex = -1;
  // The pixel's width and height ratio, xAspect:yAspect; 0 when unknown.
  uint8_t xAspect = 0;
  uint8_t yAspect = 0;
  // Read: the input's alpha was flattened onto the background colour.
  bool alphaFlattened = false;
  // Rgb8 from a HAM picture: each pixel repeats two components of the one
  // before, which a PNG compresses best unfiltered.
  bool holdAndModify = false;
};

size_t bytesPerPixel(PixelKind kind);
// True when some pixels may be transparent: Rgba8 and Rgba16 rows, or a
// transparent index.
bool hasAlpha(const PictureHeader &header);
size_t rowBytesOf(const PictureHeader &header);
// The 8-bit value of gray level `level` out of `levels`.
uint8_t grayValue(int32_t level, int32_t levels);
// The number of distinct pixel values: palette size or gray levels.
int32_t colourCountOf(const PictureHeader &header);
// The smallest depth (at least 1) whose 2^depth values hold `count` colours.
int32_t depthForColours(int32_t count);
// The colour of each pixel value of an Indexed or Gray picture.
std::vector<Rgb> coloursOf(const PictureHeader &header);

// Hands out the rows of a picture in order, top row first.
class RowSource {
 public:
  virtual ~RowSource() = default;
  virtual const PictureHeader &header() const = 0;
  // Fills `out` (rowBytesOf(header()) bytes) with the next row.
  virtual void readRow(uint8_t *out) = 0;
};

// Takes the rows of a picture in order, top row first.
class RowSink {
 public:
  virtual ~RowSink() = default;
  virtual void begin(const PictureHeader &header) = 0;
  virtual void writeRow(const uint8_t *row) = 0;
  // Called after the last row; flushes everything out.
  virtual void finish() = 0;
};

#endif
