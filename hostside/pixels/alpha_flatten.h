// Flattening alpha onto a background colour: ILBM has no alpha, so every
// host composites a picture's alpha by this one rule before it saves it.
#ifndef HOSTSIDE_ALPHA_FLATTEN_H
#define HOSTSIDE_ALPHA_FLATTEN_H

#include <cstdint>

#include "hostside/pixels/picture.h"

// Black: what ilbmtool encode flattens onto without --background, and what
// the loader and the web page, which have no such option, flatten onto.
constexpr Rgb kDefaultBackground{0, 0, 0};

// `value` at opacity `alpha` (0 to 255) over `background`, rounded to the
// nearest.
inline uint8_t over(uint8_t value, uint8_t alpha, uint8_t background) {
  return static_cast<uint8_t>(
      (value * alpha + background * (255 - alpha) + 127) / 255);
}

// Flattens `width` pixels of `channels` colour samples and one alpha sample
// each from `in` onto `background` into `out` (`channels` samples each).
// One channel is gray: the background's red is its gray.
void flattenRow(const uint8_t *in, int32_t width, int channels,
                const Rgb &background, uint8_t *out);

#endif
