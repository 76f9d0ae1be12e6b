// Save description, "FORM"/"BMHD" header and "CMAP" palette, through the
// save handler's messages.
#include <gtest/gtest.h>

#include <memory>

#include "handler/handlers.h"
#include "protocol/messages.h"
#include "support/iff_builder.h"
#include "support/temp_dir.h"
#include "vxkernel/vxkernel.h"
#include "write/write_state.h"

namespace {

// Outcome of one describe, header and palette sequence. The image keeps a raw pointer to the state
// that this struct owns, so the image is usable only while the struct lives.
struct Described {
  ImageDescriptor image{};
  // Zero-filled as the driver's; on the heap, for the coded rows it holds.
  std::unique_ptr<IlbmWriteState> state = std::make_unique<IlbmWriteState>();
  Bytes file;  // the bytes after MSG_WRITE_HEADER and MSG_WRITE_PALETTE
  // Stays -1 until the header has been written, a value no successful seek returns.
  int32_t positionAfterHeader = -1;
};

// Eight leading bytes stay zero, then each entry takes four bytes stored blue, green, red and a
// zero. Values wrap at 256: entry 100 has blue 300, kept as 44. Three different multiples make a
// swapped channel show up in the comparison.
Bytes paletteBlock() {  // colour i is red i, green 2i, blue 3i
  Bytes block(8 + 4 * 256);
  for (int i = 0; i < 256; ++i) {
    block[8 + 4 * i] = static_cast<uint8_t>(3 * i);
    block[9 + 4 * i] = static_cast<uint8_t>(2 * i);
    block[10 + 4 * i] = static_cast<uint8_t>(i);
  }
  return block;
}

// Sends the save handler's messages in order: describe the bitmap, write the header, write the
// palette. bitmapDepth is the depth of the source bitmap and depth the one asked for in the file,
// so a test can let them differ. Failed statuses are recorded with EXPECT, so the function still
// runs on and returns what was written.
Described describeAndWrite(int32_t width, int32_t height, int32_t bitmapDepth,
                           int32_t depth, int32_t formatCode,
                           int32_t flags = 0) {
  Described d;
  HostBitmap bitmap{};
  bitmap.width = width;
  bitmap.height = height;
  bitmap.bitsPerPixel = bitmapDepth;
  SaveRequest request{};
  request.bitmap = &bitmap;
  request.bitsPerPixel = depth;
  request.formatCode = formatCode;
  request.flags = flags;
  DescribeParams describe{&d.image, &request};
  EXPECT_EQ(saveHandler(MSG_DESCRIBE_BITMAP, 0, &describe), STATUS_OK);
  // Moving the result to the caller moves only the unique_ptr, not the object on the heap, so this
  // raw pointer stays valid in the returned struct.
  d.image.state = d.state.get();

  TempDir dir;
  std::string name = dir.file("header.iff");
  int32_t file =
      kernelOpen(name.c_str(), KERNEL_OPEN_CREATE, KERNEL_PERMISSION_WRITE);
  EXPECT_GT(file, 0);
  EXPECT_EQ(saveHandler(MSG_WRITE_HEADER, file, &d.image), STATUS_OK);
  // A seek of 0 from the current place reports the position without moving it. It has to come
  // before the palette message, which writes more bytes for indexed depths.
  d.positionAfterHeader = kernelSeek(file, 0, KERNEL_SEEK_CUR);
  Bytes block = paletteBlock();
  PaletteParams palette{&d.image, block.data(), nullptr, 0};
  EXPECT_EQ(saveHandler(MSG_WRITE_PALETTE, file, &palette), STATUS_OK);
  // The file is closed before it is read back by name, so the comparison sees the finished bytes.
  kernelClose(file);
  d.file = readFileBytes(name);
  return d;
}

// The range must lie inside bytes, as nothing here checks it. Callers assert the file size first
// where the file could be too short.
Bytes slice(const Bytes &bytes, size_t from, size_t count) {
  return Bytes(bytes.begin() + from, bytes.begin() + from + count);
}

// The cases cover packed and raw codes, whose compression byte is 1 and 0, as well as a zero
// width, a zero height and a width above the signed 16-bit range. A palette has 3 bytes for each
// of 2^depth colours: depth 4 gives 3 * 16 = 48.
TEST(HeaderWriter, BmhdAndCmapBytes) {
  struct Case {
    int32_t width, height, depth, formatCode;
    Bytes bmhd;
    uint32_t cmapSize;  // 0: no CMAP chunk
  } cases[] = {
      {640, 480, 8, FMT_ILBM_PACKED,
       join({be16(640),
             be16(480),
             be32(0),
             {8, 0, 1, 0},
             be16(0),
             {1, 1},
             be16(640),
             be16(480)}),
       768},
      {320, 200, 4, FMT_ILBM_PACKED_CAT,
       join({be16(320),
             be16(200),
             be32(0),
             {4, 0, 1, 0},
             be16(0),
             {1, 1},
             be16(320),
             be16(200)}),
       48},
      {100, 100, 1, FMT_ILBM_RAW,
       join({be16(100),
             be16(100),
             be32(0),
             {1, 0, 0, 0},
             be16(0),
             {1, 1},
             be16(100),
             be16(100)}),
       6},
      {1366, 768, 24, FMT_ILBM_RAW_CAT,
       join({be16(1366),
             be16(768),
             be32(0),
             {24, 0, 0, 0},
             be16(0),
             {1, 1},
             be16(1366),
             be16(768)}),
       0},
      {300, 0, 2, FMT_ILBM_PACKED,
       join({be16(300),
             be16(0),
             be32(0),
             {2, 0, 1, 0},
             be16(0),
             {1, 1},
             be16(300),
             be16(0)}),
       12},
      {0, 2, 1, FMT_ILBM_PACKED,
       join({be16(0),
             be16(2),
             be32(0),
             {1, 0, 1, 0},
             be16(0),
             {1, 1},
             be16(0),
             be16(2)}),
       6},
      {40000, 3, 1, FMT_ILBM_RAW,  // above 32767: written unsigned
       join({be16(40000),
             be16(3),
             be32(0),
             {1, 0, 0, 0},
             be16(0),
             {1, 1},
             be16(40000),
             be16(3)}),
       6},
  };
  for (const Case &c : cases) {
    Described d =
        describeAndWrite(c.width, c.height, c.depth, c.depth, c.formatCode);
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    // The FORM size is still 0 here because the end-of-body message, which fills it in, is not
    // sent. The length adds up as 12 bytes of FORM start, 8 of chunk header and 20 of BMHD data,
    // 40 in all.
    Bytes start = join(
        {text("FORM"), be32(0), text("ILBM"), text("BMHD"), be32(20), c.bmhd});
    // ASSERT ends the test here on a short file, before slice can read past its end.
    ASSERT_GE(d.file.size(), 40u);
    EXPECT_EQ(slice(d.file, 0, 40), start);
    EXPECT_EQ(d.positionAfterHeader, 40);
    EXPECT_EQ(d.state->formStart, 0);
    // At 24 bits the palette message still succeeds but adds nothing, so the file ends right after
    // BMHD.
    if (c.cmapSize == 0) {
      EXPECT_EQ(d.file.size(), 40u);
      continue;
    }
    // The 40 header bytes and the 8-byte CMAP chunk header put the first colour at offset 48.
    ASSERT_EQ(d.file.size(), 48u + c.cmapSize);
    EXPECT_EQ(slice(d.file, 40, 8), join({text("CMAP"), be32(c.cmapSize)}));
    // Colour i of the block is written red, green, blue.
    for (uint32_t i = 0; i < c.cmapSize / 3; ++i)
      EXPECT_EQ(slice(d.file, 48 + 3 * i, 3),
                Bytes({static_cast<uint8_t>(i), static_cast<uint8_t>(2 * i),
                       static_cast<uint8_t>(3 * i)}));
  }
}

TEST(HeaderWriter, DescriptionFollowsTheRequestedDepth) {
  Described deep = describeAndWrite(17, 5, 24, 24, FMT_ILBM_PACKED, 0x4);
  EXPECT_EQ(deep.image.colorOrder, COLOR_ORDER_BGR);
  EXPECT_EQ(deep.image.saveFlags, 0x4 | SAVE_ROWS_24BIT);
  // 17 columns round up to 32, a multiple of 16, so a plane row takes 4 bytes and 24 planes take
  // 96.
  EXPECT_EQ(deep.image.planeRowBytes, 4);
  EXPECT_EQ(deep.image.fileRowBytes, 96);
  EXPECT_EQ(deep.image.orientation, 1);
  // BMHD data starts at offset 20. Width, height and the two zero origin fields fill its first 8
  // bytes, which puts the plane count at offset 28.
  EXPECT_EQ(deep.file[20 + 8], 24);  // nPlanes

  // A 24-bit bitmap saved at 8 bits: BGR order, yet 8 planes and 256 colours.
  Described mixed = describeAndWrite(17, 5, 24, 8, FMT_ILBM_PACKED);
  EXPECT_EQ(mixed.image.colorOrder, COLOR_ORDER_BGR);
  // The 24-bit row flag follows the requested depth, while the colour order follows the source
  // bitmap.
  EXPECT_EQ(mixed.image.saveFlags, 0);
  EXPECT_EQ(mixed.file[20 + 8], 8);
  EXPECT_EQ(mixed.file.size(), 48u + 768u);

  Described two = describeAndWrite(17, 5, 2, 2, FMT_ILBM_RAW);
  EXPECT_EQ(two.image.colorOrder, COLOR_ORDER_INDEXED);
  EXPECT_EQ(two.image.fileRowBytes, 8);
  EXPECT_EQ(slice(two.file, 20 + 14, 2), Bytes({1, 1}));  // square pixels
}

}  // namespace
