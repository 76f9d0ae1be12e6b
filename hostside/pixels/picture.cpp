// Sizes and colours derived from a picture header.
#include "hostside/pixels/picture.h"

#include "decode/gray_ramp.h"
#include "ilbmfilter/ilbmfilter.h"

size_t bytesPerPixel(PixelKind kind) {
  switch (kind) {
    case PixelKind::Indexed:
    case PixelKind::Gray:
      return 1;
    case PixelKind::Rgb8:
      return 3;
    case PixelKind::Rgb16:
      return 6;
    case PixelKind::Rgba8:
      return 4;
    case PixelKind::Rgba16:
      return 8;
  }
  return 1;
}

bool hasAlpha(const PictureHeader &header) {
  return header.kind == PixelKind::Rgba8 || header.kind == PixelKind::Rgba16 ||
         header.transparentIndex >= 0;
}

size_t rowBytesOf(const PictureHeader &header) {
  return static_cast<size_t>(header.width) * bytesPerPixel(header.kind);
}

uint8_t grayValue(int32_t level, int32_t levels) {
  return grayLevel(level, levels);
}

int32_t colourCountOf(const PictureHeader &header) {
  if (header.kind == PixelKind::Gray) return header.grayLevels;
  if (header.kind == PixelKind::Indexed)
    return static_cast<int32_t>(header.palette.size());
  return 1 << ILBM_WRITE_TRUECOLOR_BITS;
}

int32_t depthForColours(int32_t count) {
  int32_t depth = 1;
  while (depth < ILBM_WRITE_TRUECOLOR_BITS && (1 << depth) < count) ++depth;
  return depth;
}

std::vector<Rgb> coloursOf(const PictureHeader &header) {
  if (header.kind == PixelKind::Indexed) return header.palette;
  std::vector<Rgb> ramp;
  for (int32_t i = 0; i < header.grayLevels; ++i) {
    uint8_t v = grayValue(i, header.grayLevels);
    ramp.push_back(Rgb{v, v, v});
  }
  return ramp;
}
