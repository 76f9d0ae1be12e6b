// Hold-and-modify rows: codes of 6 or 8 planes expanded to 24-bit colours.
// A code is a 2-bit control above a value (4 bits for 6 planes or fewer,
// 6 bits otherwise):
//   control 0  the palette colour `value`
//   control 1  the previous pixel with blue's high bits replaced by value
//   control 2  the same for red
//   control 3  the same for green
// Each row starts from black. A value past the palette gives black: nothing
// outside the palette is read. Fewer than 6 planes take the 6-plane layout
// with its top planes clear, as the display shows them: 4 value bits, and
// only the controls the planes there can form (5 planes: palette and blue;
// 4 or fewer: palette only). 7 planes take the 8-plane layout, as the
// filter has always read them.
#ifndef CODEC_DECODE_HAM_H
#define CODEC_DECODE_HAM_H

#include <cstdint>

// The plane counts of the two HAM modes, HAM6 and HAM8.
constexpr int32_t kHam6Planes = 6;
constexpr int32_t kHam8Planes = 8;

// What one code does to the colour before it: colour = colour & keep | set,
// colours as red | green << 8 | blue << 16. A palette code keeps nothing
// and sets the colour; a modify code keeps all but one component's high
// bits and sets them to the value.
struct HamStep {
  uint32_t keep, set;
};

// The most codes a layout has (HAM8's 8 bits).
constexpr int32_t kHamMostCodes = 256;

// Every code's step, and the mask that keeps a code's bits of the layout.
struct HamSteps {
  HamStep steps[kHamMostCodes];
  uint32_t codeMask;
};

constexpr uint32_t hamColour(uint8_t red, uint8_t green, uint8_t blue) {
  return red | uint32_t{green} << 8 | uint32_t{blue} << 16;
}

// The steps of a picture of `planes` planes whose palette colour i is
// colours[i] (a hamColour) for i below count.
void buildHamSteps(int32_t planes, const uint32_t *colours, int32_t count,
                   HamSteps *steps);

// The colours of `width` codes (one byte each) as red, green, blue, pixel i
// at out + step * i, step 3 or 4. Each pixel but the last is written as 4
// bytes, the fourth 0: with step 3 the next pixel overwrites it, with step
// 4 it is the caller's to set.
void decodeHamRow(const HamSteps &steps, const uint8_t *codes, int32_t width,
                  uint8_t *out, int32_t step);

#endif
