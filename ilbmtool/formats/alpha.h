// Flattening alpha onto a background colour: ILBM has no alpha, and encode
// must not drop it silently.
#ifndef ILBMTOOL_FORMATS_ALPHA_H
#define ILBMTOOL_FORMATS_ALPHA_H

#include <cstdint>
#include <string>

#include "hostside/picture.h"

// The colour of --background: "#rrggbb" or one of black, white, gray,
// red, green, blue. Throws UsageError for anything else.
Rgb parseBackground(const std::string &text);

// `value` at opacity `alpha` (0 to 255) over `background`.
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
