// Stored rows as the body writer puts them into the file.
#include "write/body_writer.h"

#include <gtest/gtest.h>

#include <memory>

#include "handler/handlers.h"
#include "protocol/messages.h"
#include "protocol/sizes.h"
#include "support/iff_builder.h"
#include "support/temp_dir.h"
#include "vxkernel/vxkernel.h"
#include "write/byterun1_encoder.h"
#include "write/write_state.h"

namespace {

struct StripWriter {
  TempDir dir;
  std::string name = dir.file("body.bin");
  ImageDescriptor image{};
  // Zero-filled as the driver's; on the heap, for the coded rows it holds.
  std::unique_ptr<IlbmWriteState> state = std::make_unique<IlbmWriteState>();
  Bytes fileRow;
  int32_t file = -1;

  StripWriter(int32_t width, int32_t depth, int32_t formatCode,
              const Bytes &existing = {}) {
    writeFileBytes(name, existing);
    image.width = width;
    image.bitsPerPixel = depth;
    image.formatCode = formatCode;
    image.planeRowBytes = planeRowBytesFor(width);
    image.fileRowBytes = depth * image.planeRowBytes;
    image.pixelRowBytes = static_cast<int32_t>(pixelRowBytesFor(width, depth));
    image.state = state.get();
    fileRow.assign(image.fileRowBytes + 1, 0xee);
    file =
        kernelOpen(name.c_str(), KERNEL_OPEN_UPDATE, KERNEL_PERMISSION_WRITE);
    kernelSeek(file, 0, KERNEL_SEEK_END);
  }
  int32_t write(Bytes pixels) {
    pixels.resize(image.pixelRowBytes);
    StripBuffers buffers{pixels.data(), fileRow.data()};
    StripParams strip{&image, &buffers, 1};
    return saveHandler(MSG_WRITE_STRIP, file, &strip);
  }
  Bytes close() {
    kernelClose(file);
    return readFileBytes(name);
  }
};

TEST(BodyWriter, PackedRowsAreCodedPlaneRowByPlaneRow) {
  // 16 pixels of colour 0 at 8 bits: eight plane rows of 00 00, each its own
  // run, rather than one run across all of them.
  StripWriter zeros(16, 8, FMT_ILBM_PACKED);
  EXPECT_EQ(zeros.write(Bytes(16, 0)), STATUS_OK);
  Bytes eightRuns;
  for (int i = 0; i < 8; ++i) eightRuns.insert(eightRuns.end(), {0xff, 0x00});
  EXPECT_EQ(zeros.close(), eightRuns);

  // 4 planes, 16 pixels: planes 0 and 1 all set, 2 and 3 clear. A run across
  // plane rows would join planes 0-1 and 2-3 into 4-byte runs.
  StripWriter four(16, 4, FMT_ILBM_PACKED_CAT);
  EXPECT_EQ(four.write(Bytes(8, 0x33)), STATUS_OK);
  EXPECT_EQ(four.close(),
            Bytes({0xff, 0xff, 0xff, 0xff, 0xff, 0x00, 0xff, 0x00}));

  // Mixed plane rows: each one ends where its own bytes end.
  StripWriter mixed(16, 2, FMT_ILBM_PACKED);
  EXPECT_EQ(mixed.write({0xff, 0xff, 0x00, 0x01}), STATUS_OK);  // 4-bit pairs
  // Columns 0-7 are 3 (both planes), 8-14 are 0, 15 is 1.
  EXPECT_EQ(mixed.close(), Bytes({0x01, 0xff, 0x01, 0x01, 0xff, 0x00}));
}

TEST(BodyWriter, PackedRowsGatheredAcrossWritesAllReachTheFileInOrder) {
  // 8-plane rows of 8192 pixels (a 16 KiB bound) fill the gathering buffer
  // every few rows, here two and a half times; a 24-plane row whose bound is
  // over the buffer's size goes out on its own. Either way the file is each
  // row's plane rows coded in turn.
  struct Case {
    int32_t width, depth, rows;
  };
  int32_t fillingRows = kCodedRowsBytes / (2 * 8192) * 5 / 2;
  int32_t wideWidth = kCodedRowsBytes / (2 * 3) + 8;
  for (Case c : {Case{8192, 8, fillingRows}, Case{wideWidth, 24, 3}}) {
    StripWriter writer(c.width, c.depth, FMT_ILBM_PACKED);
    writer.image.height = c.rows;
    Bytes expected;
    uint32_t noise = 7;
    for (int32_t row = 0; row < c.rows; ++row) {
      Bytes pixels(writer.image.pixelRowBytes);
      for (size_t i = 0; i < pixels.size(); ++i) {
        noise = noise * 1103515245u + 12345u;
        pixels[i] = i / 100 % 2 ? static_cast<uint8_t>(row)
                                : static_cast<uint8_t>(noise >> 24);
      }
      ASSERT_EQ(writer.write(pixels), STATUS_OK);
      Bytes coded(2 * writer.image.planeRowBytes + 5);
      for (int32_t plane = 0; plane < c.depth; ++plane) {
        int32_t n = packByteRun1(
            writer.fileRow.data() + plane * writer.image.planeRowBytes,
            writer.image.planeRowBytes, coded.data());
        expected.insert(expected.end(), coded.begin(), coded.begin() + n);
      }
    }
    EXPECT_EQ(writer.close(), expected) << c.width << "x" << c.depth;
  }
}

TEST(BodyWriter, RawRowsAreWholeStoredRows) {
  StripWriter raw(20, 8, FMT_ILBM_RAW);
  Bytes pixels(20);
  for (int i = 0; i < 20; ++i) pixels[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(raw.write(pixels), STATUS_OK);
  Bytes file = raw.close();
  ASSERT_EQ(file.size(), 32u);
  // Plane 0 holds bit 0 of each column: odd columns 1..19, nothing after 19.
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 4),
            Bytes({0x55, 0x55, 0x50, 0x00}));
  EXPECT_EQ(raw.fileRow[32], 0xee) << "nothing past fileRowBytes";
}

TEST(BodyWriter, ZeroWidthRowWritesNothingAndCutsNothing) {
  for (int32_t format : {FMT_ILBM_PACKED, FMT_ILBM_RAW}) {
    StripWriter empty(0, 8, format, {1, 2, 3});
    EXPECT_EQ(empty.write({}), STATUS_OK);
    EXPECT_EQ(empty.close(), Bytes({1, 2, 3})) << format;
  }
}

TEST(BodyWriter, BodyAndFormSizesCountThePadByte) {
  TempDir dir;
  std::string name = dir.file("sizes.bin");
  int32_t file =
      kernelOpen(name.c_str(), KERNEL_OPEN_CREATE, KERNEL_PERMISSION_WRITE);
  ImageDescriptor image{};
  auto state = std::make_unique<IlbmWriteState>();
  image.state = state.get();
  StripBuffers buffers{};
  StripParams strip{&image, &buffers, 0};
  // A FORM opened at position 0 with 4 bytes after "FORM" and its size.
  Bytes start = join({text("FORM"), be32(0), text("ILBM")});
  kernelWrite(file, start.data(), 12);
  EXPECT_EQ(saveHandler(MSG_BEGIN_BODY_WRITE, file, &strip), STATUS_OK);
  EXPECT_EQ(state->bodyStart, 20);
  kernelWrite(file, "\x01\x80\x00", 3);
  EXPECT_EQ(saveHandler(MSG_END_BODY_WRITE, file, &strip), STATUS_OK);
  EXPECT_EQ(kernelSeek(file, 0, KERNEL_SEEK_CUR), 8);
  kernelClose(file);
  EXPECT_EQ(readFileBytes(name), join({text("FORM"),
                                       be32(16),
                                       text("ILBM"),
                                       text("BODY"),
                                       be32(4),
                                       {0x01, 0x80, 0x00, 0x00}}));
}

}  // namespace
