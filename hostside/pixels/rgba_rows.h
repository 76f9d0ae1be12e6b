// Decoded rows as red, green, blue (and alpha) bytes, the pixels of a pixbuf
// or of a canvas: one rule for every host that shows a page.
#ifndef HOSTSIDE_RGBA_ROWS_H
#define HOSTSIDE_RGBA_ROWS_H

#include <array>
#include <cstdint>
#include <vector>

#include "hostside/pixels/picture.h"

// What expanding a picture's rows needs of its header.
struct RgbaExpansion {
  PixelKind kind = PixelKind::Rgb8;
  int32_t width = 0;
  int32_t transparentIndex = -1;  // -1: every pixel opaque
  // Indexed and Gray: the red, green, blue and alpha bytes of every byte
  // value, black past the palette, so that a pixel is one table look-up.
  std::vector<std::array<uint8_t, 4>> table;
};

RgbaExpansion rgbaExpansionOf(const PictureHeader &header);

// One row of the picture as `channels` bytes a pixel (3: RGB; 4: RGBA, the
// transparent value's alpha 0 and every other 255, Rgba's own alpha): palette
// and gray values through their colours, 16-bit samples cut to their high byte.
void expandToRgba(const RgbaExpansion &expansion, const uint8_t *row,
                  uint8_t *out, int channels);

#endif
