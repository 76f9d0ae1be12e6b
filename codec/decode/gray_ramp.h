// The colours of a picture without a CMAP: `levels` grays from black to
// white. The filter takes its ramp from the kernel (kernelGrayPalette),
// whose stand-in rounds each level down by this same rule; the hosts'
// reader of other IFF kinds makes its own with it, so that those pictures
// show as the filter shows its own.
#ifndef CODEC_DECODE_GRAY_RAMP_H
#define CODEC_DECODE_GRAY_RAMP_H

#include <cstdint>

// Level i of levels - 1 steps from 0 to 255, rounded down; 0 for a ramp of
// fewer than 2 levels.
constexpr uint8_t grayLevel(int32_t level, int32_t levels) {
  return levels < 2 ? 0 : static_cast<uint8_t>(level * 255 / (levels - 1));
}

#endif
