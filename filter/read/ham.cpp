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

namespace {

// What one code does to the colour before it: colour = colour & keep | set.
// A palette code keeps nothing and sets the colour; a modify code keeps all
// but one component's high bits and sets them to the value. Two operations
// per pixel on the chain from one pixel to the next, and no branch.
struct HamStep {
  uint32_t keep, set;
};

// Codes of a layout: the control's 2 bits above the value's.
constexpr int32_t codeCount(const HamLayout &layout) {
  return 4 << layout.controlShift;
}

// Colours as red | green << 8 | blue << 16. A control other than 0 puts the
// value into the high bits of the component at kShifts[control] (blue, red,
// green).
void buildSteps(const IlbmReadState *state, const HamLayout &layout,
                HamStep *steps) {
  constexpr uint32_t kShifts[4] = {0, 16, 0, 8};
  uint32_t high = 0xffu & ~uint32_t{layout.keepMask};
  for (int32_t code = 0; code < codeCount(layout); ++code) {
    uint32_t control = static_cast<uint32_t>(code) >> layout.controlShift;
    uint32_t value = static_cast<uint32_t>(code) & layout.valueMask;
    if (control == 0) {
      Rgb c = paletteColour(state, value);
      steps[code] = {0,
                     c.red | uint32_t{c.green} << 8 | uint32_t{c.blue} << 16};
      continue;
    }
    uint32_t shift = kShifts[control];
    steps[code] = {0xffffffu & ~(high << shift),
                   value << layout.valueShift << shift};
  }
}

// The most codes a layout has (HAM8's 8 bits).
constexpr int32_t kMostCodes = 256;

}  // namespace

int32_t decodeHamRow(const ImageDescriptor *image, const uint8_t *codes,
                     uint8_t *const *hamPixels) {
  const auto *state = static_cast<const IlbmReadState *>(image->state);
  const HamLayout layout = layoutFor(state->bmhd.nPlanes);
  HamStep steps[kMostCodes];
  buildSteps(state, layout, steps);
  const uint32_t codeMask = static_cast<uint32_t>(codeCount(layout) - 1);
  int32_t width = image->width;
  if (width <= 0) return STATUS_OK;
  // The places follow each other 3 bytes apart from the first.
  uint8_t *out = hamPixels[0];
  uint32_t colour = 0;
  int32_t i = 0;
  // Two pixels a turn: the second one's colour comes from the colour before
  // the pair through the two steps joined into one, so the chain from pair
  // to pair is two operations rather than four; the first one's colour is
  // off that chain.
  for (; i + 2 < width; i += 2) {
    const HamStep &a = steps[codes[i] & codeMask];
    const HamStep &b = steps[codes[i + 1] & codeMask];
    uint32_t first = (colour & a.keep) | a.set;
    colour = (colour & (a.keep & b.keep)) | ((a.set & b.keep) | b.set);
    std::memcpy(out + 3 * i, &first, 4);
    std::memcpy(out + 3 * i + 3, &colour, 4);
  }
  for (; i + 1 < width; ++i) {
    const HamStep &step = steps[codes[i] & codeMask];
    colour = (colour & step.keep) | step.set;
    std::memcpy(out + 3 * i, &colour, 4);  // the next pixel overwrites byte 4
  }
  const HamStep &step = steps[codes[width - 1] & codeMask];
  colour = (colour & step.keep) | step.set;
  uint8_t *last = out + 3 * (width - 1);
  last[0] = static_cast<uint8_t>(colour);
  last[1] = static_cast<uint8_t>(colour >> 8);
  last[2] = static_cast<uint8_t>(colour >> 16);
  return STATUS_OK;
}
