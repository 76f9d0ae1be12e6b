// fltInfo end to end through the kernel: what the host's InfoRecord holds
// after success, and that a failure leaves it as the host set it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "entry/info_record.h"
#include "support/ilbm_pictures.h"
#include "support/load_harness.h"
#include "support/temp_dir.h"
#include "vxkernel/vxkernel.h"

namespace {

// Three pages, 11, 12 and 13 pixels wide, then the chunks of `after`.
Bytes threePageCat(const Bytes &after = {}) {
  // A CAT's contents begin with the type of its members; the page FORMs follow directly, and
  // `after` lands behind the third page but still inside the CAT's size.
  Bytes contents = text("ILBM");
  for (uint16_t width : {11, 12, 13}) {
    Bytes page = ilbmForm(pictureFields(width, 2, 4, 1), {}, {});
    contents.insert(contents.end(), page.begin(), page.end());
  }
  contents.insert(contents.end(), after.begin(), after.end());
  return chunk("CAT ", contents);
}

// The name is read as 16-bit units because wchar_t is wider than that on some platforms. It must
// end in a zero unit, since the string is built up to the first one.
std::u16string nameOf(const InfoRecord &info) {
  return std::u16string(
      reinterpret_cast<const char16_t *>(info.compressionName));
}

TEST(Info, DescribesThePage) {
  Bytes cmap16 = cmap(colourRamp(16));
  struct Case {
    const char *name;
    Bytes file;
    // A page number outside the file is brought to the nearest page, not refused: in a three-page
    // CAT 0 gives page 1 and 7 gives page 3, and a lone FORM asked for 5 gives page 1.
    int32_t asked;
    // The format is 111 for a lone FORM and 112 for a CAT. The image size counts rows padded to 4
    // bytes: 17 pixels at 8 bits take 17 bytes, padded to 20, and 10 rows make 200; 11 pixels at 4
    // bits take 6 bytes, padded to 8, and 2 rows make 16. HAM6 is sized at the 24 bits it decodes
    // to, not its 6 planes: 320 * 3 * 2 = 1920.
    int32_t format, width, height, bitsPerPixel, imageSize, colorOrder, page,
        count;
    std::u16string compression;
  } cases[] = {
      {"lone FORM asked for page 5",
       ilbmForm(pictureFields(17, 10, 8, 1), {cmap16}, {}), 5, 111, 17, 10, 8,
       200, 0, 1, 1, u"Run Length"},
      {"uncompressed lone FORM", ilbmForm(pictureFields(8, 2, 1, 0), {}, {}), 1,
       111, 8, 2, 1, 8, 2, 1, 1, u"No Compression"},
      {"HAM6, compressed",
       ilbmForm(pictureFields(320, 2, 6, 1), {cmap16, camg(0x800)}, {}), 1, 111,
       320, 2, 24, 1920, 0, 1, 1, u"Run Length + HAM6 "},
      {"24 planes", ilbmForm(pictureFields(3, 1, 24, 0), {}, {}), 1, 111, 3, 1,
       24, 12, 1, 1, 1, u"No Compression"},
      {"CAT asked for page 0", threePageCat(), 0, 112, 11, 2, 4, 16, 2, 1, 3,
       u"Run Length"},
      {"CAT asked for page 7", threePageCat(), 7, 112, 13, 2, 4, 16, 2, 3, 3,
       u"Run Length"},
      // A last chunk too small to hold a group's type ends the file before
      // a 12-byte header: it is no page, and no failed read.
      {"CAT ending in a 2-byte chunk", threePageCat(chunk("ANNO", text("hi"))),
       7, 112, 13, 2, 4, 16, 2, 3, 3, u"Run Length"},
      {"CAT ending in a padded 1-byte FORM",
       threePageCat(chunk("FORM", text("I"))), 2, 112, 12, 2, 4, 16, 2, 2, 3,
       u"Run Length"},
      {"width past 32767", ilbmForm(pictureFields(40000, 1, 1, 0), {}, {}), 1,
       111, 40000, 1, 1, 5000, 2, 1, 1, u"No Compression"},
  };
  for (const Case &c : cases) {
    TempDir dir;
    writeFileBytes(dir.file("p.iff"), c.file);
    int32_t live = vxLiveAllocations();
    InfoResult r = describePicture(dir.file("p.iff"), c.asked);
    ASSERT_EQ(r.status, STATUS_OK) << c.name;
    EXPECT_EQ(r.info.formatCode, c.format) << c.name;
    EXPECT_EQ(r.info.width, c.width) << c.name;
    EXPECT_EQ(r.info.height, c.height) << c.name;
    EXPECT_EQ(r.info.bitsPerPixel, c.bitsPerPixel) << c.name;
    EXPECT_EQ(r.info.imageSize, c.imageSize) << c.name;
    EXPECT_EQ(r.info.colorOrder, c.colorOrder) << c.name;
    EXPECT_EQ(r.info.orientation, 1) << c.name;
    EXPECT_EQ(r.info.pageNumber, c.page) << c.name;
    EXPECT_EQ(r.info.pageCount, c.count) << c.name;
    // The comparison is exact, so the space that ends the HAM6 text is part of what the host is
    // given.
    EXPECT_EQ(nameOf(r.info), c.compression) << c.name;
    EXPECT_EQ(vxLiveAllocations(), live) << c.name;
  }
}

TEST(Info, FailureLeavesTheRecordAlone) {
  // The status tells how far the reading got. "FORM" alone is 4 bytes, short of the 12-byte
  // header, so the read fails; the GIF text has 14, so the header is read and its content refused.
  // The empty CAT is well formed but holds only an ANNO chunk, hence no pages. A width of 64001 is
  // too large, while 40000 passes in the test above.
  struct Case {
    const char *name;
    Bytes file;
    int32_t status;
  } cases[] = {
      {"LIST", group("LIST", "ILBM", {}), STATUS_UNSUPPORTED},
      {"not IFF", text("GIF89a........"), STATUS_BAD_FORMAT},
      {"another group id, its size right", group("PROP", "ILBM", {}),
       STATUS_BAD_FORMAT},
      {"too wide", ilbmForm(pictureFields(64001, 1, 1, 0), {}, {}),
       STATUS_TOO_LARGE},
      {"short", text("FORM"), STATUS_READ_FAILED},
      {"empty CAT", group("CAT ", "ILBM", {chunk("ANNO", {1, 2, 3, 4})}),
       STATUS_NO_PAGES},
  };
  InfoRecord untouched;
  // Filling the whole record, padding included, lets memcmp below catch a change to any byte, not
  // just to the fields a test would name.
  std::memset(&untouched, 0xab, sizeof untouched);
  for (const Case &c : cases) {
    TempDir dir;
    writeFileBytes(dir.file("p.iff"), c.file);
    InfoResult r = describePicture(dir.file("p.iff"), 1, 0xab);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(std::memcmp(&r.info, &untouched, sizeof untouched), 0) << c.name;
  }
}

TEST(Info, StateAllocationFailure) {
  TempDir dir;
  writeFileBytes(dir.file("p.iff"),
                 ilbmForm(pictureFields(8, 1, 1, 0), {}, {}));
  int32_t live = vxLiveAllocations();
  vxFaultArm(VX_FAULT_ALLOC, 1);
  InfoResult r = describePicture(dir.file("p.iff"), 1, 0xab);
  // Without this check, a status that came from some other cause could pass for the failed
  // allocation's.
  EXPECT_TRUE(vxFaultFired());
  vxFaultClear();
  EXPECT_EQ(r.status, STATUS_NO_MEMORY);
  // Four fill bytes of 0xab, so the width was never written.
  EXPECT_EQ(r.info.width, int32_t(0xabababab));
  EXPECT_EQ(vxLiveAllocations(), live);
}

TEST(Info, LeavesTheHostsFileOpen) {
  TempDir dir;
  writeFileBytes(dir.file("p.iff"),
                 ilbmForm(pictureFields(8, 1, 1, 0), {}, {}));
  int32_t file = kernelOpen(dir.file("p.iff").c_str(), KERNEL_OPEN_READ,
                            KERNEL_PERMISSION_READ);
  // Offset 30 falls inside the BMHD data, which follows the 12-byte outer header and the 8-byte
  // chunk header. Parsing from there could not find the width, so fltInfo has to seek to the start
  // itself.
  kernelSeek(file, 30, KERNEL_SEEK_SET);  // wherever the host left it
  InfoRecord info{};
  LoadOptions options{};
  InfoRequest request{};
  request.file = file;
  request.info = &info;
  request.options = &options;
  // Counted with the host's file already open, so an equal count afterwards means fltInfo neither
  // closed that file nor left another one open.
  int32_t open = vxOpenHandles();
  EXPECT_EQ(fltInfo(&request), STATUS_OK);
  EXPECT_EQ(info.width, 8);
  EXPECT_EQ(vxOpenHandles(), open);
  // A seek that succeeds shows that this very handle is still usable, which the count alone does
  // not.
  EXPECT_GE(kernelSeek(file, 0, KERNEL_SEEK_SET), 0);
  kernelClose(file);
}

// Calls fillInfoRecord directly with a descriptor whose compression text was left empty. The
// host's 'X' must survive, while the image size of 4 shows that the other fields were still filled
// in.
TEST(Info, EmptyCompressionTextKeepsTheHosts) {
  ImageDescriptor image{};
  image.width = 4;
  image.height = 1;
  image.bitsPerPixel = 8;
  image.imageSize = 4;
  InfoRecord info{};
  info.compressionName[0] = 'X';
  fillInfoRecord(&image, &info);
  EXPECT_EQ(info.compressionName[0], 'X');
  EXPECT_EQ(info.imageSize, 4);
}

}  // namespace
