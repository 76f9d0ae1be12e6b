// The tables the body decoder works through: where they point, and that
// every block is given back on failure and at the end.
#include "read/body_tables.h"

#include <gtest/gtest.h>

#include <vector>

#include "read_fixture.h"
#include "support/ilbm_pictures.h"
#include "vxkernel/vxkernel.h"

namespace {

// Opens small masked pictures and checks the pointers beginBodyRead puts into the read state and
// that endBodyRead clears them again. One test compares the tables with the caller's pixel and
// file-row buffers; the other makes the allocations fail one by one and compares the count of live
// blocks before and after. The tables point into those two buffers, so the buffers must outlive
// the body read.
Bytes picture(uint16_t width, uint8_t planes, bool ham,
              uint8_t compression = 0) {
  BmhdFields f;
  f.width = width;
  f.planes = planes;
  f.masking = 1;
  f.compression = compression;
  if (!ham) return ilbmForm(f, {}, {});
  return ilbmForm(f, {camg(0x800)}, {});
}

TEST(BodyTables, PointIntoTheDriversBuffers) {
  OpenPicture p(picture(10, 6, true));
  ASSERT_EQ(p.status, STATUS_OK);
  // Width 10 takes 2 bytes a plane row, and six planes plus the mask make 7 * 2 = 14. The pixel
  // row is 10 * 3 = 30 bytes, rounded up to 32.
  std::vector<uint8_t> pixels(32), fileRow(14);
  ASSERT_EQ(beginBodyRead(&p.image, pixels.data(), fileRow.data()), STATUS_OK);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(p.state.planeRows[i], fileRow.data() + 2 * i);
  EXPECT_EQ(p.state.hamPixels[0], pixels.data());
  EXPECT_EQ(p.state.hamPixels[9], pixels.data() + 27);
  ASSERT_NE(p.state.hamIndexRow, nullptr);
  p.state.hamIndexRow[11] = 1;  // room for the width rounded up to 4
  EXPECT_EQ(endBodyRead(&p.image), STATUS_OK);
  EXPECT_EQ(p.state.planeRows, nullptr);
  EXPECT_EQ(p.state.hamPixels, nullptr);
  EXPECT_EQ(p.state.hamIndexRow, nullptr);
}

TEST(BodyTables, EveryAllocationFailureIsUndone) {
  struct Case {
    bool ham;
    uint8_t compression;
    int32_t allocations;  // a ByteRun1 body adds its rows' block
  } cases[] = {{false, 0, 1}, {true, 0, 3}, {true, 1, 4}};
  std::vector<uint8_t> pixels(64), fileRow(64);
  // The last round arms a fault one past the expected count; it must not fire, which pins the
  // count exactly.
  for (const Case &c : cases)
    for (int32_t k = 1; k <= c.allocations + 1; ++k) {
      OpenPicture p(picture(10, 6, c.ham, c.compression));
      int32_t live = vxLiveAllocations();
      vxFaultArm(VX_FAULT_ALLOC, k);
      int32_t status = beginBodyRead(&p.image, pixels.data(), fileRow.data());
      bool failed = vxFaultFired();
      vxFaultClear();
      EXPECT_EQ(status, failed ? STATUS_NO_MEMORY : STATUS_OK) << k;
      EXPECT_EQ(failed, k <= c.allocations) << k;
      if (failed) {
        EXPECT_EQ(p.state.planeRows, nullptr);
        EXPECT_EQ(p.state.hamPixels, nullptr);
        EXPECT_EQ(p.state.hamIndexRow, nullptr);
        EXPECT_EQ(p.state.runBlock, nullptr);
      }
      // Runs after a failed begin too, so it has to accept tables that are already null.
      endBodyRead(&p.image);
      EXPECT_EQ(vxLiveAllocations(), live) << "ham " << c.ham << ", " << k;
    }
}

}  // namespace
