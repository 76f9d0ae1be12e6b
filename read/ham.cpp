// A HAM code is a 2-bit control above a value (4 bits for 6 planes, 6 bits
// otherwise):
//   control 0  the palette colour `value`
//   control 1  the previous pixel with blue's high bits replaced by value
//   control 2  the same for red
//   control 3  the same for green
// Each row starts from black. A value past the palette (or no palette at
// all) gives black: nothing outside the palette is read.
#include "read/ham.h"

#include "read/read_state.h"

namespace {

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

uint32_t hamCodeAt(const uint8_t *codes, int32_t index, int32_t bits) {
  int64_t start = int64_t{index} * bits;
  const uint8_t *byte = codes + (start >> 3);
  int32_t offset = static_cast<int32_t>(start & 7);
  uint32_t window = uint32_t{byte[0]} << 8;
  if (offset + bits > 8) window |= byte[1];
  return (window >> (16 - offset - bits)) & ((1u << bits) - 1);
}

int32_t decodeHamRow(const ImageDescriptor *image, const uint8_t *codes,
                     uint8_t *const *hamPixels) {
  const auto *state = static_cast<const IlbmReadState *>(image->state);
  int32_t planes = state->bmhd.nPlanes;
  const HamLayout layout = layoutFor(planes);
  Rgb colour{0, 0, 0};
  for (int32_t i = 0; i < image->width; ++i) {
    uint32_t code = hamCodeAt(codes, i, planes);
    uint32_t control = (code >> layout.controlShift) & 3;
    auto high =
        static_cast<uint8_t>((code & layout.valueMask) << layout.valueShift);
    switch (control) {
      case 0:
        colour = paletteColour(state, code & layout.valueMask);
        break;
      case 1:
        colour.blue =
            static_cast<uint8_t>((colour.blue & layout.keepMask) | high);
        break;
      case 2:
        colour.red =
            static_cast<uint8_t>((colour.red & layout.keepMask) | high);
        break;
      default:
        colour.green =
            static_cast<uint8_t>((colour.green & layout.keepMask) | high);
        break;
    }
    uint8_t *pixel = hamPixels[i];
    pixel[0] = colour.red;
    pixel[1] = colour.green;
    pixel[2] = colour.blue;
  }
  return STATUS_OK;
}
