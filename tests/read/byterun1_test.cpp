// ByteRun1 rows: records, the order of the errors, the file position after
// each row, and rows longer than the block read for them.
#include "read/byterun1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "support/ilbm_pictures.h"
#include "support/kernel_file.h"
#include "vxkernel/vxkernel.h"

namespace {

// A descriptor whose block (2 * bitsPerPixel * planeRowBytes + 5) is 9 bytes
// unless the case asks otherwise.
ImageDescriptor imageWithBlock(int32_t bitsPerPixel, int32_t planeRowBytes) {
  ImageDescriptor image{};
  image.bitsPerPixel = bitsPerPixel;
  image.planeRowBytes = planeRowBytes;
  return image;
}

struct Unpacked {
  int32_t status;
  Bytes row;
  int32_t position;
};

Unpacked unpack(const Bytes &coded, int32_t length,
                ImageDescriptor image = imageWithBlock(1, 2)) {
  KernelFile file(coded);
  Unpacked out{0, Bytes(length, 0xee), 0};
  out.status = unpackByteRun1(file.handle(), &image, out.row.data(), length);
  out.position = file.position();
  return out;
}

Bytes randomBytes(size_t count, unsigned seed) {
  std::srand(seed);
  Bytes out(count);
  for (uint8_t &b : out) b = static_cast<uint8_t>(std::rand());
  return out;
}

TEST(ByteRun1, RecordsAndErrors) {
  const Bytes untouched(2, 0xee);
  struct Case {
    const char *name;
    Bytes coded;
    int32_t length;
    int32_t status;
    Bytes row;  // the decoded bytes, checked on success
    int32_t position;
    ImageDescriptor image = imageWithBlock(1, 2);
  } cases[] = {
      {"literal then run",
       {0x02, 0x41, 0x42, 0x43, 0xfd, 0x44},
       7,
       STATUS_OK,
       {0x41, 0x42, 0x43, 0x44, 0x44, 0x44, 0x44},
       6},
      {"run past the row",
       {0x02, 0x41, 0x42, 0x43, 0xfd, 0x44},
       6,
       STATUS_BAD_FORMAT,
       {},
       4},
      {"no-op between records",
       {0x00, 0x41, 0x80, 0xff, 0x42},
       3,
       STATUS_OK,
       {0x41, 0x42, 0x42},
       5},
      {"a run of 128", {0x81, 0x07}, 128, STATUS_OK, Bytes(128, 0x07), 2},
      {"run byte missing at the end",
       {0x01, 0x41, 0x42, 0xfe},
       5,
       STATUS_CORRUPT_RUN,
       {},
       3},
      {"literal cut by the end",
       {0x05, 0x41, 0x42},
       6,
       STATUS_CORRUPT_RUN,
       {},
       0},
      {"control byte missing", {0x00, 0x41}, 2, STATUS_CORRUPT_RUN, {}, 2},
      // A record both past the row and past the data read is a format error.
      {"past the row and the data", {0x07, 0x41}, 4, STATUS_BAD_FORMAT, {}, 0},
      {"no data at all", {}, 2, STATUS_DATA_ENDED, {}, 0},
      // Rows and blocks long enough that records are decoded unchecked
      // until the longest record might not fit.
      {"long row",
       join({literalByteRun1(Bytes(300, 0x41)), {0x80, 0xfe, 0x42}}), 303,
       STATUS_OK, join({Bytes(300, 0x41), Bytes(3, 0x42)}), 306,
       imageWithBlock(8, 25)},
      {"long row, run past it",
       join({literalByteRun1(Bytes(300, 0x41)), {0x80, 0xfd, 0x42}}),
       303,
       STATUS_BAD_FORMAT,
       {},
       304,
       imageWithBlock(8, 25)},
      // Bytes after the row are read with the block but not consumed.
      {"next row untouched",
       {0x00, 0x41, 0x00, 0x42, 0x77, 0x77},
       2,
       STATUS_OK,
       {0x41, 0x42},
       4},
  };
  for (const Case &c : cases) {
    Unpacked u = unpack(c.coded, c.length, c.image);
    EXPECT_EQ(u.status, c.status) << c.name;
    if (c.status == STATUS_OK) {
      EXPECT_EQ(u.row, c.row) << c.name;
    }
    EXPECT_EQ(u.position, c.position) << c.name;
  }
}

// Runs of 1 to 20 equal bytes: literal and run records of every short
// length, and a few long ones.
Bytes mixedBytes(size_t count, unsigned seed) {
  Bytes out;
  std::srand(seed);
  while (out.size() < count) {
    size_t run = 1 + std::rand() % 20;
    out.insert(out.end(), std::min(run, count - out.size()),
               static_cast<uint8_t>(std::rand()));
  }
  return out;
}

// Through one block, each row's first read sized by the row before: a row
// that codes much longer than the one before it is read on through refills.
TEST(ByteRun1, RowsFollowEachOtherDirectly) {
  std::vector<Bytes> rows = {mixedBytes(400, 1), mixedBytes(400, 2),
                             Bytes(400, 9), randomBytes(400, 3), Bytes(400, 9)};
  std::vector<Bytes> packed;
  Bytes coded;
  for (const Bytes &row : rows) {
    packed.push_back(packByteRun1(row));
    coded.insert(coded.end(), packed.back().begin(), packed.back().end());
  }
  KernelFile file(coded);
  ImageDescriptor image = imageWithBlock(8, 25);  // 405-byte block
  Bytes block(405), row(400);
  int32_t rowBytes = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    ASSERT_EQ(unpackByteRun1Into(file.handle(), &image, block.data(),
                                 row.data(), 400, &rowBytes),
              STATUS_OK);
    EXPECT_EQ(row, rows[i]) << i;
    EXPECT_EQ(rowBytes, int32_t(packed[i].size())) << i;
  }
  EXPECT_EQ(file.position(), int32_t(coded.size()));
}

TEST(ByteRun1, RowsLongerThanTheBlock) {
  // One plane and a mask, 4096 pixels that do not compress: 1024 bytes in
  // literal records of 128 are 1032 coded bytes, past the 1029-byte block.
  Bytes wide = randomBytes(1024, 3);
  Bytes wideCoded = literalByteRun1(wide);
  Bytes noOps = join({Bytes(20, 0x80), {0x01, 0x41, 0x42}});
  struct Case {
    const char *name;
    Bytes coded;
    Bytes row;
    ImageDescriptor image;
  } cases[] = {
      {"wide masked plane", wideCoded, wide, imageWithBlock(1, 512)},
      {"no-ops filling the block", noOps, {0x41, 0x42}, imageWithBlock(1, 2)},
  };
  for (const Case &c : cases) {
    Bytes twice = join({c.coded, c.coded});
    KernelFile file(twice);
    Bytes row(c.row.size());
    for (int32_t i = 1; i <= 2; ++i) {
      ASSERT_EQ(unpackByteRun1(file.handle(), &c.image, row.data(),
                               int32_t(row.size())),
                STATUS_OK)
          << c.name << " row " << i;
      EXPECT_EQ(row, c.row) << c.name;
      EXPECT_EQ(file.position(), i * int32_t(c.coded.size())) << c.name;
    }
  }
  // When the data ends inside a record after a full block, the row is
  // corrupt; the position stays before that record.
  Unpacked u = unpack(join({Bytes(9, 0x80), {0x01, 0x41}}), 2);
  EXPECT_EQ(u.status, STATUS_CORRUPT_RUN);
  EXPECT_EQ(u.position, 9);
}

TEST(ByteRun1, KernelFailures) {
  struct Case {
    VxFaultKind fault;
    int32_t nth;
    int32_t status;
  } cases[] = {
      {VX_FAULT_ALLOC, 1, STATUS_NO_SCRATCH},
      {VX_FAULT_READ_FAIL, 1, STATUS_READ_FAILED},
      {VX_FAULT_READ_FAIL, 2, STATUS_READ_FAILED},  // the refill
  };
  for (const Case &c : cases) {
    int32_t live = vxLiveAllocations();
    vxFaultArm(c.fault, c.nth);
    Unpacked u = unpack(join({Bytes(9, 0x80), {0x01, 0x41, 0x42}}), 2);
    EXPECT_TRUE(vxFaultFired());
    vxFaultClear();
    EXPECT_EQ(u.status, c.status) << c.fault << " " << c.nth;
    EXPECT_EQ(vxLiveAllocations(), live);
  }
}

}  // namespace
