// Extra Halfbrite pictures (6 planes, the CAMG mode, no HAM) show colours
// 32 to 63 as colours 0 to 31 at half brightness. A CMAP of all 64 colours
// is taken as it is; one that stops short gets them added.
#ifndef CODEC_DECODE_HALFBRITE_H
#define CODEC_DECODE_HALFBRITE_H

#include <cstdint>

constexpr int32_t kHalfbritePlanes = 6;
constexpr int32_t kHalfbriteBase = 32;  // colours 32 to 63 are 0 to 31 halved
constexpr int32_t kHalfbriteColours = 64;  // a whole halfbrite palette

// Whether a picture's palette of `colours` from its CMAP gets the halved
// colours added.
constexpr bool extendsHalfbrite(bool halfbriteMode, bool ham, int32_t planes,
                                int32_t colours) {
  return halfbriteMode && !ham && planes == kHalfbritePlanes &&
         colours < kHalfbriteColours;
}

// Sets colours 32 to 63 of a palette of at least 64 from colours 0 to 31:
// each component shifted down one bit, any other member of the colour 0.
// For every colour record of red, green and blue members (the filter's
// PaletteEntry, the hosts' Rgb).
template <class Colour>
void addHalfbrite(Colour *palette) {
  for (int32_t i = 0; i < kHalfbriteBase; ++i) {
    const Colour &bright = palette[i];
    Colour dim{};
    dim.red = static_cast<uint8_t>(bright.red >> 1);
    dim.green = static_cast<uint8_t>(bright.green >> 1);
    dim.blue = static_cast<uint8_t>(bright.blue >> 1);
    palette[kHalfbriteBase + i] = dim;
  }
}

#endif
