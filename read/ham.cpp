// A HAM code is a 2-bit control above a value (4 bits for 6 planes, 6 bits
// otherwise):
//   control 0  the palette colour `value`
//   control 1  the previous pixel with blue's high bits replaced by value
//   control 2  the same for red
//   control 3  the same for green
// Each row starts from black. A value past the palette (or no palette at
// all) gives black: nothing outside the palette is read.
#include "read/ham.h"

#include <bit>
#include <cstring>

#include "read/read_state.h"

namespace {

// A colour word is stored as red, green, blue in memory order.
static_assert(std::endian::native == std::endian::little,
              "colour words are stored low byte first");

struct Rgb {
  uint8_t red, green, blue;
};

struct HamLayout {
  int32_t controlShift;  // the control sits above valueBits
  uint32_t valueMask;
  int32_t valueShift;  // value moves to a component's high bits
  uint8_t keepMask;    // the component's low bits that stay
};

constexpr HamLayout layoutFor(int32_t planes) {
  return planes == 6 ? HamLayout{4, 0x0f, 4, 0x0f}
                     : HamLayout{6, 0x3f, 2, 0x03};
}

Rgb paletteColour(const IlbmReadState *state, uint32_t index) {
  if (!state->palette || index >= static_cast<uint32_t>(state->paletteCount))
    return Rgb{0, 0, 0};
  const PaletteEntry &entry = state->palette[index];
  return Rgb{entry.red, entry.green, entry.blue};
}

}  // namespace

int32_t decodeHamRow(const ImageDescriptor *image, const uint8_t *codes,
                     uint8_t *const *hamPixels) {
  const auto *state = static_cast<const IlbmReadState *>(image->state);
  const HamLayout layout = layoutFor(state->bmhd.nPlanes);
  // Colours as red | green << 8 | blue << 16. A control other than 0 puts
  // the value into the high bits of the component at kShifts[control]
  // (blue, red, green), leaving the other bits; the choice is a select,
  // not a branch, since the controls follow the picture, not a pattern.
  constexpr uint32_t kShifts[4] = {0, 16, 0, 8};
  uint32_t colours[64];
  for (uint32_t v = 0; v <= layout.valueMask; ++v) {
    Rgb c = paletteColour(state, v);
    colours[v] = c.red | uint32_t{c.green} << 8 | uint32_t{c.blue} << 16;
  }
  uint32_t high = 0xffu & ~uint32_t{layout.keepMask};
  uint32_t colour = 0;
  for (int32_t i = 0; i < image->width; ++i) {
    uint32_t code = codes[i];
    uint32_t control = (code >> layout.controlShift) & 3;
    uint32_t value = code & layout.valueMask;
    uint32_t shift = kShifts[control];
    uint32_t modified =
        (colour & ~(high << shift)) | (value << layout.valueShift << shift);
    colour = control == 0 ? colours[value] : modified;
    if (i + 1 < image->width) {  // one store; the next pixel overwrites
      std::memcpy(hamPixels[i], &colour, 4);  // the 4th byte
      continue;
    }
    hamPixels[i][0] = static_cast<uint8_t>(colour);
    hamPixels[i][1] = static_cast<uint8_t>(colour >> 8);
    hamPixels[i][2] = static_cast<uint8_t>(colour >> 16);
  }
  return STATUS_OK;
}
