// The palette read: CMAP colours to host entries, gray ramps, Extra
// Half-Brite colours, and what is left when memory or the read fails.
#include "read/palette.h"

#include <gtest/gtest.h>

#include <vector>

#include "handler/handlers.h"
#include "protocol/messages.h"
#include "read_fixture.h"
#include "support/ilbm_pictures.h"
#include "vxkernel/vxkernel.h"

namespace {

// Reads palettes from pictures built in memory and compares them, entry by entry, with colours
// computed here from the same CMAP bytes or taken from the kernel's gray ramp. Entries are held as
// blue, green, red, the reverse of the file's order. Most tests open a picture first and then call
// readPalette on its file and descriptor; one goes through loadHandler instead. The live block
// count shows who owns the palette: the caller of readPalette, or the handler until MSG_FINISH.
struct Colour {
  uint8_t blue, green, red;
  bool operator==(const Colour &) const = default;
};

std::vector<Colour> entriesOf(const IlbmReadState &state) {
  std::vector<Colour> out;
  for (int32_t i = 0; i < state.paletteCount; ++i)
    out.push_back(
        {state.palette[i].blue, state.palette[i].green, state.palette[i].red});
  return out;
}

std::vector<Colour> fromCmap(const Bytes &rgb, size_t count) {
  std::vector<Colour> out;
  for (size_t i = 0; i < count; ++i)
    out.push_back({rgb[3 * i + 2], rgb[3 * i + 1], rgb[3 * i]});
  return out;
}

// Colours 32 to 63 as the halves of 0 to 31.
std::vector<Colour> withHalfBrite(std::vector<Colour> colours) {
  // Growing the vector adds black entries, so a CMAP of one colour leaves 1 to 31 black and their
  // halves black as well.
  colours.resize(64);
  for (int i = 0; i < 32; ++i)
    colours[32 + i] = {uint8_t(colours[i].blue >> 1),
                       uint8_t(colours[i].green >> 1),
                       uint8_t(colours[i].red >> 1)};
  return colours;
}

// The ramp is a kernel block of 1 << bits entries that belongs to the caller, so it is copied out
// and then freed; otherwise the live counts in the tests would be off.
std::vector<Colour> grayRamp(int32_t bits) {
  PaletteEntry *ramp = kernelGrayPalette(bits);
  std::vector<Colour> out;
  for (int32_t i = 0; i < (1 << bits); ++i)
    out.push_back({ramp[i].blue, ramp[i].green, ramp[i].red});
  kernelFree(ramp);
  return out;
}

Bytes picture(uint8_t planes, std::initializer_list<Bytes> chunks) {
  BmhdFields f;
  f.width = 8;
  f.planes = planes;
  return ilbmForm(f, chunks, {});
}

TEST(Palette, BuiltFromTheCmapOrAGrayRamp) {
  Bytes ramp64 = colourRamp(64);
  Bytes ramp32(ramp64.begin(), ramp64.begin() + 96);
  // Eight colours more than Half-Brite keeps: entries 32 to 39 of the CMAP are expected to give
  // way to halves of 0 to 7.
  Bytes ramp40(ramp64.begin(), ramp64.begin() + 120);
  Bytes red = {255, 0, 0};
  // 50 / 3 is 16, and the two bytes left over make no entry.
  Bytes fifty(ramp64.begin(), ramp64.begin() + 50);
  // Nine bytes are padded to 10 in the file, and the pad must not start a fourth colour.
  Bytes nine(ramp64.begin(), ramp64.begin() + 9);
  struct Case {
    const char *name;
    Bytes file;
    std::vector<Colour> expected;
  } cases[] = {
      {"red becomes blue, green, red", picture(5, {cmap(red)}), {{0, 0, 255}}},
      {"32 entries", picture(5, {cmap(ramp32)}), fromCmap(ramp32, 32)},
      {"odd size, pad ignored", picture(2, {cmap(nine)}), fromCmap(nine, 3)},
      {"50 bytes give 16 entries", picture(4, {cmap(fifty)}),
       fromCmap(fifty, 16)},
      {"4 planes without CMAP", picture(4, {}), grayRamp(4)},
      {"24 planes have none", picture(24, {}), {}},
      {"HAM keeps its CMAP", picture(6, {cmap(ramp32), camg(0x800)}),
       fromCmap(ramp32, 32)},
      {"Half-Brite from 32 colours", picture(6, {cmap(ramp32), camg(0x80)}),
       withHalfBrite(fromCmap(ramp32, 32))},
      {"Half-Brite from 40 colours", picture(6, {cmap(ramp40), camg(0x80)}),
       withHalfBrite(fromCmap(ramp40, 32))},
      {"Half-Brite from 1 colour", picture(6, {cmap(red), camg(0x80)}),
       withHalfBrite({{0, 0, 255}})},
      {"Half-Brite with a full CMAP", picture(6, {cmap(ramp64), camg(0x80)}),
       fromCmap(ramp64, 64)},
      {"Half-Brite bit with HAM", picture(6, {cmap(ramp32), camg(0x880)}),
       fromCmap(ramp32, 32)},
      {"Half-Brite bit with 5 planes", picture(5, {cmap(ramp32), camg(0x80)}),
       fromCmap(ramp32, 32)},
  };
  for (const Case &c : cases) {
    // Taken before the picture is opened and compared while it is still open, so the palette has
    // to be the one block left to free.
    int32_t live = vxLiveAllocations();
    OpenPicture p(c.file);
    ASSERT_EQ(p.status, STATUS_OK) << c.name;
    ASSERT_EQ(readPalette(p.file.handle(), &p.image), STATUS_OK) << c.name;
    EXPECT_EQ(entriesOf(p.state), c.expected) << c.name;
    for (int32_t i = 0; i < p.state.paletteCount; ++i)
      EXPECT_EQ(p.state.palette[i].zero, 0) << c.name;
    kernelFree(p.state.palette);
    EXPECT_EQ(vxLiveAllocations(), live) << c.name;
  }
}

TEST(Palette, TheHandlerHandsItOutAndReleasesItAtFinish) {
  int32_t live = vxLiveAllocations();
  OpenPicture p(picture(3, {cmap(colourRamp(8))}));
  ASSERT_EQ(p.status, STATUS_OK);
  PaletteParams params{&p.image, nullptr, nullptr, 0};
  ASSERT_EQ(loadHandler(MSG_READ_PALETTE, p.file.handle(), &params), STATUS_OK);
  // The same block, not a copy: the entries handed out are no longer valid once MSG_FINISH has
  // released it.
  EXPECT_EQ(params.entries, p.state.palette);
  EXPECT_EQ(params.entryCount, 8);
  EXPECT_EQ(loadHandler(MSG_FINISH, p.file.handle(), &p.image), STATUS_OK);
  EXPECT_EQ(p.state.palette, nullptr);
  EXPECT_EQ(vxLiveAllocations(), live);
}

TEST(Palette, ShortReadLeavesMissingColoursBlack) {
  Bytes rgb = colourRamp(8);
  OpenPicture p(picture(3, {cmap(rgb)}));
  ASSERT_EQ(p.status, STATUS_OK);
  // Armed after the picture is open, so the first read counted is that of the CMAP and not one of
  // the header scan.
  vxFaultArm(VX_FAULT_READ_SHORT, 1);  // 12 of the 24 bytes arrive
  ASSERT_EQ(readPalette(p.file.handle(), &p.image), STATUS_OK);
  ASSERT_TRUE(vxFaultFired());
  std::vector<Colour> expected = fromCmap(rgb, 4);
  // The 12 bytes that arrive make 4 colours. The count stays at 8, and the other entries must be
  // zero, not leftover memory.
  expected.resize(8, Colour{0, 0, 0});
  EXPECT_EQ(entriesOf(p.state), expected);
  kernelFree(p.state.palette);
}

// When the second allocation fails the palette block already exists, so readPalette has to free it
// and leave the pointer null before it returns.
TEST(Palette, AllocationFailuresLeaveNothingBehind) {
  struct Case {
    const char *name;
    Bytes file;
    int32_t allocations;  // the palette, then the CMAP bytes
  } cases[] = {
      {"CMAP", picture(4, {cmap(colourRamp(16))}), 2},
      {"gray ramp", picture(4, {}), 1},
  };
  for (const Case &c : cases)
    for (int32_t k = 1; k <= c.allocations; ++k) {
      int32_t live = vxLiveAllocations();
      OpenPicture p(c.file);
      vxFaultArm(VX_FAULT_ALLOC, k);
      EXPECT_EQ(readPalette(p.file.handle(), &p.image), STATUS_NO_MEMORY)
          << c.name << " allocation " << k;
      vxFaultClear();
      EXPECT_EQ(p.state.palette, nullptr) << c.name;
      EXPECT_EQ(vxLiveAllocations(), live) << c.name << " allocation " << k;
    }
}

}  // namespace
