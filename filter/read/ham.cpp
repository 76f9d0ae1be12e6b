// The state's palette as the HAM kernel's colours (decode/ham.h). Of a HAM
// palette only the first 64 colours are codes' colours.
#include "read/ham.h"

#include <algorithm>

#include "decode/ham.h"
#include "read/read_state.h"

namespace {

constexpr int32_t kMostPaletteCodes = 64;  // HAM8's 6 value bits

}  // namespace

int32_t decodeHamRow(const ImageDescriptor *image, const uint8_t *codes,
                     uint8_t *const *hamPixels) {
  // A row of no pixels has no places either: hamPixels holds none.
  if (image->width <= 0) return STATUS_OK;
  const auto *state = static_cast<const IlbmReadState *>(image->state);
  uint32_t colours[kMostPaletteCodes];
  int32_t count =
      state->palette ? std::min(state->paletteCount, kMostPaletteCodes) : 0;
  for (int32_t i = 0; i < count; ++i) {
    const PaletteEntry &entry = state->palette[i];
    colours[i] = hamColour(entry.red, entry.green, entry.blue);
  }
  HamSteps steps;
  buildHamSteps(state->bmhd.nPlanes, colours, count, &steps);
  // The places follow each other 3 bytes apart from the first.
  decodeHamRow(steps, codes, image->width, hamPixels[0], 3);
  return STATUS_OK;
}
