// The header scan: what a picture's chunks make of the descriptor, and which
// pictures are refused.
#include <gtest/gtest.h>

#include <string>

#include "read/read_state.h"
#include "read_fixture.h"
#include "support/ilbm_pictures.h"

namespace {

// Builds whole ILBM files in memory, lets describeFile scan them and compares the resulting
// descriptor, read state or status with values worked out beforehand. Accepted pictures are
// checked for depth, colour order, row and image sizes, compression name and chunk offsets.
// Refused ones are checked by status alone, since their descriptor has no agreed content. Between
// the two lie tests for the largest sides and for the fixed length of a CAMG.
std::u16string nameOf(const ImageDescriptor &image) {
  return std::u16string(image.compressionName);
}

TEST(HeaderScan, DescribesPictures) {
  Bytes cmap16 = cmap(colourRamp(16));
  // Put together by hand because ilbmForm places the BODY last and here the CMAP has to follow it.
  // The expected colour order is 2, the same as for a picture without any CMAP.
  Bytes cmapAfterBody =
      chunk("FORM", join({text("ILBM"), bmhd(pictureFields(16, 1, 4, 1)),
                          chunk("BODY", {}), cmap16}));
  struct Case {
    const char *name;
    Bytes file;
    // A plane row is the width rounded up to 16 pixels, a file row is that times the planes (plus
    // one for masking 1), and an image row is rounded up to 4 bytes. For 17 x 10 with 24 planes: 4
    // bytes, 4 * 24 = 96, and 17 * 24 = 408 bits fill 52 bytes, 520 for ten rows. In these cases
    // colorOrder is 0 with a CMAP, 1 for 24 planes and 2 for other pictures without one.
    int32_t bitsPerPixel, colorOrder, planeRowBytes, fileRowBytes, imageSize;
    // Compared to the last character: the HAM names end in a space and the plain ones do not.
    std::u16string compression;
  } cases[] = {
      {"HAM6 320 wide, compressed",
       ilbmForm(pictureFields(320, 2, 6, 1), {cmap16, camg(0x800)}, {}), 24, 0,
       40, 240, 960 * 2, u"Run Length + HAM6 "},
      {"HAM8 raw",
       ilbmForm(pictureFields(16, 1, 8, 0), {cmap16, camg(0x800)}, {}), 24, 0,
       2, 16, 48, u"HAM8 "},
      {"HAM6 raw", ilbmForm(pictureFields(16, 1, 6, 0), {camg(0x800)}, {}), 24,
       2, 2, 12, 48, u"HAM6 "},
      {"HAM8 compressed",
       ilbmForm(pictureFields(16, 1, 8, 1), {camg(0x800)}, {}), 24, 2, 2, 16,
       48, u"Run Length + HAM8 "},
      {"HAM with 4 planes is named like a plain picture",
       ilbmForm(pictureFields(16, 1, 4, 0), {camg(0x800)}, {}), 24, 2, 2, 8, 48,
       u"No Compression"},
      {"24 planes", ilbmForm(pictureFields(17, 10, 24, 0), {}, {}), 24, 1, 4,
       96, 52 * 10, u"No Compression"},
      {"no CMAP is gray", ilbmForm(pictureFields(16, 3, 4, 1), {}, {}), 4, 2, 2,
       8, 24, u"Run Length"},
      {"CMAP is indexed", ilbmForm(pictureFields(17, 10, 8, 1), {cmap16}, {}),
       8, 0, 4, 32, 200, u"Run Length"},
      {"width 1", ilbmForm(pictureFields(1, 1, 1, 1), {cmap16}, {}), 1, 0, 2, 2,
       4, u"Run Length"},
      {"width 16", ilbmForm(pictureFields(16, 1, 1, 1), {cmap16}, {}), 1, 0, 2,
       2, 4, u"Run Length"},
      {"masking 1 adds a plane row",
       ilbmForm(pictureFields(32, 1, 4, 1, 1), {cmap16}, {}), 4, 0, 4, 20, 16,
       u"Run Length"},
      {"masking 2 adds none",
       ilbmForm(pictureFields(32, 1, 4, 1, 2), {cmap16}, {}), 4, 0, 4, 16, 16,
       u"Run Length"},
      {"lower-case chunk ids",
       ilbmForm(pictureFields(16, 1, 6, 1),
                {chunk("cmap", colourRamp(4)), chunk("camg", be32(0x800))}, {}),
       24, 0, 2, 12, 48, u"Run Length + HAM6 "},
      {"a later CAMG replaces an earlier one",
       ilbmForm(pictureFields(16, 1, 6, 1), {camg(0x800), camg(0)}, {}), 6, 2,
       2, 12, 12, u"Run Length"},
      {"a CMAP after the BODY is not seen", cmapAfterBody, 4, 2, 2, 8, 8,
       u"Run Length"},
  };
  for (const Case &c : cases) {
    Described d = describeFile(c.file);
    // An ASSERT leaves the whole test, so the cases after a refused picture are not run.
    ASSERT_EQ(d.status, STATUS_OK) << c.name;
    EXPECT_EQ(d.image.bitsPerPixel, c.bitsPerPixel) << c.name;
    EXPECT_EQ(d.image.colorOrder, c.colorOrder) << c.name;
    EXPECT_EQ(d.image.planeRowBytes, c.planeRowBytes) << c.name;
    EXPECT_EQ(d.image.fileRowBytes, c.fileRowBytes) << c.name;
    EXPECT_EQ(d.image.imageSize, c.imageSize) << c.name;
    EXPECT_EQ(nameOf(d.image), c.compression) << c.name;
    EXPECT_EQ(d.image.orientation, 1) << c.name;
    EXPECT_EQ(d.image.rowsPerStrip, 1) << c.name;
  }
}

TEST(HeaderScan, RecordsWhereCmapAndBodyLie) {
  // FORM(12) BMHD(8+20) CMAP(8+9+pad) BODY(8+...)
  Bytes file = ilbmForm(pictureFields(16, 1, 2, 1),
                        {cmap({1, 2, 3, 4, 5, 6, 7, 8, 9})}, {0xaa, 0xbb});
  Described d = describeFile(file);
  ASSERT_EQ(d.status, STATUS_OK);
  // Both offsets count from the start of the file and point at the chunk's data, past its 8-byte
  // header: 48 for the CMAP and 66 for the BODY.
  EXPECT_EQ(d.state.cmapOffset, 12 + 28 + 8);
  // The pad byte is counted, so 9 colour bytes are recorded as 10. Whole triples still come out
  // right, as 10 / 3 is 3.
  EXPECT_EQ(d.state.cmapSize, 10);
  EXPECT_EQ(d.state.bodyOffset, 12 + 28 + 18 + 8);
  EXPECT_EQ(d.image.bodyOffset, d.state.bodyOffset);
  EXPECT_EQ(d.state.ham, 0);
}

// Sides above 32767 must not pass through a signed 16-bit value, where 40000 would turn into
// -25536. A side may be up to 64000, yet two sides within that limit can still be refused for the
// size of their image.
TEST(HeaderScan, CarriesSidesAtTheirTrueValues) {
  struct Case {
    uint16_t width, height;
    int32_t status;
  } cases[] = {
      {64000, 1, STATUS_OK},
      {1, 64000, STATUS_OK},
      {40000, 2, STATUS_OK},
      {64001, 1, STATUS_TOO_LARGE},
      {1, 64001, STATUS_TOO_LARGE},
      // 64000 x 64000 at 8 bits is 4 096 000 000 bytes: past an int32.
      {64000, 64000, STATUS_TOO_LARGE},
  };
  for (const Case &c : cases) {
    Described d =
        describeFile(ilbmForm(pictureFields(c.width, c.height, 8, 1), {}, {}));
    EXPECT_EQ(d.status, c.status) << c.width << " x " << c.height;
    if (c.status != STATUS_OK) continue;
    EXPECT_EQ(d.image.width, c.width);
    EXPECT_EQ(d.image.height, c.height);
    // The 8-bit row rounded up to 4 bytes: width 1 gives (8 + 31) / 32 * 4 = 4, so 64000 rows make
    // 256000 bytes. The accepted sizes keep this product well inside an int.
    EXPECT_EQ(d.image.imageSize, ((c.width * 8 + 31) / 32 * 4) * c.height);
  }
}

TEST(HeaderScan, RefusedPictures) {
  Bytes cmap4 = cmap(colourRamp(4));
  Bytes noBmhd = group("FORM", "ILBM", {chunk("BODY", {})});
  Bytes lowerBmhd = group(
      "FORM", "ILBM",
      {chunk("bmhd", bmhdData(pictureFields(8, 1, 1, 1))), chunk("BODY", {})});
  Bytes noBody =
      group("FORM", "ILBM", {bmhd(pictureFields(8, 1, 1, 1)), cmap4});
  Bytes shortBmhd = group("FORM", "ILBM", {chunk("BMHD", {0, 8, 0, 1})});
  struct Case {
    const char *name;
    Bytes file;
    int32_t status;
  } cases[] = {
      {"16 planes", ilbmForm(pictureFields(8, 1, 16, 1), {}, {}),
       STATUS_UNSUPPORTED},
      {"24 planes with CMAP", ilbmForm(pictureFields(8, 1, 24, 1), {cmap4}, {}),
       STATUS_UNSUPPORTED},
      {"24 planes HAM", ilbmForm(pictureFields(8, 1, 24, 1), {camg(0x800)}, {}),
       STATUS_BAD_FORMAT},
      {"no BMHD", noBmhd, STATUS_READ_FAILED},
      {"lower-case bmhd is not one", lowerBmhd, STATUS_READ_FAILED},
      {"BMHD cut short", shortBmhd, STATUS_READ_FAILED},
      {"no BODY", noBody, STATUS_BAD_FORMAT},
      {"chunk before BMHD sized 2^31",
       group("FORM", "ILBM",
             {chunkWithSize("ANNO", 0x80000000u, {}),
              bmhd(pictureFields(8, 1, 1, 1)), chunk("BODY", {})}),
       STATUS_BAD_FORMAT},
      // 2^31 - 1 is walkable: made even it steps past the end, where the
      // walk finds no BMHD, or no BODY.
      {"chunk before BMHD sized 2^31 - 1",
       group("FORM", "ILBM",
             {chunkWithSize("ANNO", 0x7fffffffu, {}),
              bmhd(pictureFields(8, 1, 1, 1)), chunk("BODY", {})}),
       STATUS_READ_FAILED},
      {"CMAP sized 2^31 - 1",
       ilbmForm(pictureFields(8, 1, 1, 1),
                {chunkWithSize("CMAP", 0x7fffffffu, colourRamp(2))}, {}),
       STATUS_BAD_FORMAT},
      {"chunk after BMHD sized 0xffffffff",
       ilbmForm(pictureFields(8, 1, 1, 1),
                {chunkWithSize("ANNO", 0xffffffffu, {})}, {}),
       STATUS_BAD_FORMAT},
  };
  for (const Case &c : cases)
    EXPECT_EQ(describeFile(c.file).status, c.status) << c.name;
}

TEST(HeaderScan, CamgIsTakenAsFourBytesLong) {
  // The CAMG says 12 bytes; the 8 after its first 4 are read as the next
  // chunk header, here an empty "ANNO".
  Bytes camgData = join({be32(0x800), text("ANNO"), be32(0)});
  // The 4 mode bytes and the 8-byte empty chunk use up the declared 12, so the walk arrives
  // exactly at the BODY.
  Described d = describeFile(
      ilbmForm(pictureFields(8, 1, 6, 1), {chunk("CAMG", camgData)}, {}));
  ASSERT_EQ(d.status, STATUS_OK);
  EXPECT_EQ(d.state.ham, 1);
  EXPECT_EQ(d.image.bitsPerPixel, 24);
}

}  // namespace
