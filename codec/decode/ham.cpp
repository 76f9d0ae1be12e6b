#include "decode/ham.h"

#include <bit>
#include <cstring>

namespace {

// A colour word is stored as red, green, blue in memory order.
static_assert(std::endian::native == std::endian::little,
              "colour words are stored low byte first");

struct HamLayout {
  int32_t controlShift;  // the control sits above valueBits
  uint32_t valueMask;
  int32_t valueShift;  // value moves to a component's high bits
  uint8_t keepMask;    // the component's low bits that stay
};

constexpr HamLayout layoutFor(int32_t planes) {
  return planes <= kHam6Planes ? HamLayout{4, 0x0f, 4, 0x0f}
                               : HamLayout{6, 0x3f, 2, 0x03};
}

// Codes of a layout: the control's 2 bits above the value's.
constexpr int32_t codeCount(const HamLayout &layout) {
  return 4 << layout.controlShift;
}

// Two pixels a turn: the second one's colour comes from the colour before
// the pair through the two steps joined into one, so the chain from pair
// to pair is two operations rather than four; the first one's colour is
// off that chain. Two operations per pixel on the chain, and no branch.
template <int32_t Step>
void decodeCodes(const HamSteps &table, const uint8_t *codes, int32_t width,
                 uint8_t *out) {
  const HamStep *steps = table.steps;
  const uint32_t codeMask = table.codeMask;
  uint32_t colour = 0;
  int32_t i = 0;
  for (; i + 2 < width; i += 2) {
    const HamStep &a = steps[codes[i] & codeMask];
    const HamStep &b = steps[codes[i + 1] & codeMask];
    uint32_t first = (colour & a.keep) | a.set;
    colour = (colour & (a.keep & b.keep)) | ((a.set & b.keep) | b.set);
    std::memcpy(out + Step * i, &first, 4);
    std::memcpy(out + Step * i + Step, &colour, 4);
  }
  for (; i + 1 < width; ++i) {
    const HamStep &step = steps[codes[i] & codeMask];
    colour = (colour & step.keep) | step.set;
    std::memcpy(out + Step * i, &colour, 4);
  }
  const HamStep &step = steps[codes[width - 1] & codeMask];
  colour = (colour & step.keep) | step.set;
  uint8_t *last = out + Step * (width - 1);
  last[0] = static_cast<uint8_t>(colour);
  last[1] = static_cast<uint8_t>(colour >> 8);
  last[2] = static_cast<uint8_t>(colour >> 16);
}

}  // namespace

// A control other than 0 puts the value into the high bits of the
// component at kShifts[control] (blue, red, green).
void buildHamSteps(int32_t planes, const uint32_t *colours, int32_t count,
                   HamSteps *table) {
  constexpr uint32_t kShifts[4] = {0, 16, 0, 8};
  const HamLayout layout = layoutFor(planes);
  uint32_t high = 0xffu & ~uint32_t{layout.keepMask};
  for (int32_t code = 0; code < codeCount(layout); ++code) {
    uint32_t control = static_cast<uint32_t>(code) >> layout.controlShift;
    uint32_t value = static_cast<uint32_t>(code) & layout.valueMask;
    if (control == 0) {
      uint32_t colour =
          value < static_cast<uint32_t>(count) ? colours[value] : 0;
      table->steps[code] = {0, colour};
      continue;
    }
    uint32_t shift = kShifts[control];
    table->steps[code] = {0xffffffu & ~(high << shift),
                          value << layout.valueShift << shift};
  }
  table->codeMask = static_cast<uint32_t>(codeCount(layout) - 1);
}

void decodeHamRow(const HamSteps &steps, const uint8_t *codes, int32_t width,
                  uint8_t *out, int32_t step) {
  if (width <= 0) return;
  if (step == 4)
    decodeCodes<4>(steps, codes, width, out);
  else
    decodeCodes<3>(steps, codes, width, out);
}
