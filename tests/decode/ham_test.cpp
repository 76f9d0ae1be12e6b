// HAM codes to colours: the controls, the start of each row, palette
// values the palette does not have, fewer planes than HAM6, and pixels 3
// or 4 bytes apart.
#include "decode/ham.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Rgb {
  uint8_t red, green, blue;
  bool operator==(const Rgb &) const = default;
};

// Decodes codes of `planes` bits, one a byte, with pixels `step` bytes
// apart; a step of 4 leaves each pixel's fourth byte as the caller set it
// (0x77) or 0.
std::vector<Rgb> decode(int planes, const std::vector<uint8_t> &codes,
                        const std::vector<Rgb> &palette, int32_t step) {
  std::vector<uint32_t> colours;
  for (const Rgb &c : palette)
    colours.push_back(hamColour(c.red, c.green, c.blue));
  HamSteps steps;
  buildHamSteps(planes, colours.data(), int32_t(colours.size()), &steps);
  std::vector<uint8_t> pixels(size_t(step) * codes.size() + 1, 0x77);
  decodeHamRow(steps, codes.data(), int32_t(codes.size()), pixels.data(), step);
  EXPECT_EQ(pixels.back(), 0x77) << "written past the row";
  std::vector<Rgb> out;
  for (size_t i = 0; i < codes.size(); ++i) {
    const uint8_t *p = &pixels[size_t(step) * i];
    out.push_back({p[0], p[1], p[2]});
    if (step == 4) {
      EXPECT_TRUE(p[3] == 0 || p[3] == 0x77);
    }
  }
  return out;
}

const std::vector<Rgb> kPalette = {
    {0x11, 0x22, 0x33}, {0xff, 0xff, 0xff}, {0x03, 0x02, 0x01}};

TEST(Ham, ControlsChangeOneComponent) {
  struct Case {
    const char *name;
    int planes;
    std::vector<uint8_t> codes;
    std::vector<Rgb> palette;
    std::vector<Rgb> expected;
  } cases[] = {
      {"HAM6 red from black", 6, {0x2f}, kPalette, {{0xf0, 0, 0}}},
      {"HAM6 palette, then blue, red, green",
       6,
       {0x00, 0x1a, 0x25, 0x3c},
       kPalette,
       {{0x11, 0x22, 0x33},
        {0x11, 0x22, 0xa3},
        {0x51, 0x22, 0xa3},
        {0x51, 0xc2, 0xa3}}},
      {"HAM8 blue keeps two low bits",
       8,
       {0x00, 0x7f},
       kPalette,
       {{0x11, 0x22, 0x33}, {0x11, 0x22, 0xff}}},
      {"HAM8 red and green",
       8,
       {0x02, 0x81, 0xc0},
       kPalette,
       {{0x03, 0x02, 0x01}, {0x07, 0x02, 0x01}, {0x07, 0x02, 0x01}}},
      {"control 0 past the palette is black",
       6,
       {0x01, 0x0f, 0x02},
       kPalette,
       {{0xff, 0xff, 0xff}, {0, 0, 0}, {0x03, 0x02, 0x01}}},
      {"no palette at all is black",
       8,
       {0x05, 0x90},
       {},
       {{0, 0, 0}, {0x40, 0, 0}}},
      // Fewer planes take the 6-plane layout, the top planes clear: 5
      // planes reach blue's control, 4 the palette alone.
      {"five planes: palette, then blue",
       5,
       {0x00, 0x1a, 0x0f},
       kPalette,
       {{0x11, 0x22, 0x33}, {0x11, 0x22, 0xa3}, {0, 0, 0}}},
      {"four planes: the palette only",
       4,
       {0x02, 0x0f},
       kPalette,
       {{0x03, 0x02, 0x01}, {0, 0, 0}}},
      // Seven planes take the 8-plane layout: 0x90 is red's 0x10.
      {"seven planes read as HAM8",
       7,
       {0x01, 0x90},
       kPalette,
       {{0xff, 0xff, 0xff}, {0x43, 0xff, 0xff}}},
  };
  for (const Case &c : cases)
    for (int32_t step : {3, 4})
      EXPECT_EQ(decode(c.planes, c.codes, c.palette, step), c.expected)
          << c.name << ", step " << step;
}

}  // namespace
