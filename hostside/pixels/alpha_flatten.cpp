#include "hostside/pixels/alpha_flatten.h"

void flattenRow(const uint8_t *in, int32_t width, int channels,
                const Rgb &background, uint8_t *out) {
  const uint8_t bg[3] = {background.red, background.green, background.blue};
  for (int32_t x = 0; x < width; ++x, in += channels + 1)
    for (int c = 0; c < channels; ++c)
      *out++ = over(in[c], in[channels], bg[c]);
}
