// HAM codes to colours: the controls, the start of each row, and palette
// values the palette does not have.
#include "read/ham.h"

#include <gtest/gtest.h>

#include <vector>

#include "read/read_state.h"
#include "support/ilbm_pictures.h"

namespace {

// Feeds single rows of HAM codes to decodeHamRow through a hand-made read state, with no file
// involved, and compares the colours that come out. The decode helper fills in just the plane
// count, palette and width, gives each pixel its own destination pointer and gathers the written
// bytes as red, green, blue. The test then runs a table of 6- and 8-plane rows through it.
struct Rgb {
  uint8_t red, green, blue;
  bool operator==(const Rgb &) const = default;
};

// Decodes codes of `planes` bits, one a byte.
std::vector<Rgb> decode(int planes, const std::vector<uint32_t> &codes,
                        std::vector<PaletteEntry> palette) {
  Bytes packed(codes.begin(), codes.end());
  IlbmReadState state{};
  state.bmhd.nPlanes = static_cast<uint8_t>(planes);
  state.palette = palette.empty() ? nullptr : palette.data();
  state.paletteCount = int32_t(palette.size());
  ImageDescriptor image{};
  image.state = &state;
  image.width = int32_t(codes.size());
  std::vector<uint8_t> pixels(3 * codes.size());
  std::vector<uint8_t *> places;
  // The decoder writes three bytes through each pointer, so pixels must already have its full
  // size: growing it later would leave these addresses dangling.
  for (size_t i = 0; i < codes.size(); ++i) places.push_back(&pixels[3 * i]);
  EXPECT_EQ(decodeHamRow(&image, packed.data(), places.data()), STATUS_OK);
  std::vector<Rgb> out;
  for (size_t i = 0; i < codes.size(); ++i)
    out.push_back({pixels[3 * i], pixels[3 * i + 1], pixels[3 * i + 2]});
  return out;
}

// Palette entries are blue, green, red, 0.
const std::vector<PaletteEntry> kPalette = {
    {0x33, 0x22, 0x11, 0}, {0xff, 0xff, 0xff, 0}, {0x01, 0x02, 0x03, 0}};

// The top two bits of a code pick the palette, blue, red or green (0 to 3). The other bits replace
// the high bits of that component, whose low bits stay. HAM6 code 0x1a is control 1, value 0xa:
// blue 0x33 becomes 0xa3. HAM8 code 0x81 is control 2, value 1: red 0x03 becomes 1 << 2 | 3 =
// 0x07. Each row starts from black.
TEST(Ham, ControlsChangeOneComponent) {
  struct Case {
    const char *name;
    int planes;
    std::vector<uint32_t> codes;
    std::vector<PaletteEntry> palette;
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
  };
  for (const Case &c : cases)
    EXPECT_EQ(decode(c.planes, c.codes, c.palette), c.expected) << c.name;
}

}  // namespace
