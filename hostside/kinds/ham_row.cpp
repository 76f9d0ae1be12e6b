#include "hostside/kinds/ham_row.h"

namespace {

constexpr int32_t kHam6Planes = 6;
constexpr int32_t kHam8Planes = 8;

}  // namespace

bool hamPlanesKnown(int32_t planes) {
  return planes == kHam6Planes || planes == kHam8Planes;
}

void hamRow(const uint8_t *codes, int32_t width, int32_t planes,
            const std::vector<Rgb> &palette, uint8_t *out, size_t step) {
  int valueBits = planes == kHam6Planes ? 4 : 6;
  uint8_t valueMask = uint8_t((1 << valueBits) - 1);
  uint8_t keepMask = uint8_t(0xff >> valueBits);  // the low bits kept
  int valueShift = 8 - valueBits;  // the value becomes the high bits
  Rgb colour;
  for (int32_t x = 0; x < width; ++x, out += step) {
    uint8_t value = codes[x] & valueMask;
    uint8_t high = uint8_t(value << valueShift);
    switch (codes[x] >> valueBits) {
      case 0:
        colour = value < palette.size() ? palette[value] : Rgb{};
        break;
      case 1:
        colour.blue = uint8_t((colour.blue & keepMask) | high);
        break;
      case 2:
        colour.red = uint8_t((colour.red & keepMask) | high);
        break;
      default:
        colour.green = uint8_t((colour.green & keepMask) | high);
        break;
    }
    out[0] = colour.red, out[1] = colour.green, out[2] = colour.blue;
  }
}
