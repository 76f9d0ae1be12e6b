// Memory, bitmap services, the fault API and the handle table under threads.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support/temp_dir.h"
#include "vxkernel/vxkernel.h"

namespace {

// The count is compared with a reading taken at the start, not with zero, so blocks held elsewhere
// in the process don't matter.
TEST(KernelMemory, ZeroFilledAndCounted) {
  int32_t live = vxLiveAllocations();
  auto *block = static_cast<uint8_t *>(kernelAlloc(100));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(block[i], 0);
  EXPECT_EQ(vxLiveAllocations(), live + 1);
  kernelFree(block);
  // Freeing null must not lower the count: one block was taken and one freed, so the check below
  // expects exactly the starting figure.
  kernelFree(nullptr);
  EXPECT_EQ(vxLiveAllocations(), live);
  EXPECT_EQ(kernelAlloc(-1), nullptr);
}

// Level i is i * 255 / (2^bits - 1). The depths used here divide 255 exactly: 2 bits gives steps
// of 255 / 3 = 85, and 8 bits gives steps of 1. The expected values therefore hold whichever way a
// kernel rounds.
TEST(KernelBitmaps, GrayRampSpreadsEvenly) {
  struct Case {
    int32_t bits;
    std::vector<uint8_t> levels;
  } cases[] = {{1, {0, 255}}, {2, {0, 85, 170, 255}}};
  for (const Case &c : cases) {
    PaletteEntry *ramp = kernelGrayPalette(c.bits);
    ASSERT_NE(ramp, nullptr);
    for (size_t i = 0; i < c.levels.size(); ++i) {
      EXPECT_EQ(ramp[i].blue, c.levels[i]);
      EXPECT_EQ(ramp[i].green, c.levels[i]);
      EXPECT_EQ(ramp[i].red, c.levels[i]);
      EXPECT_EQ(ramp[i].zero, 0);
    }
    kernelFree(ramp);
  }
  PaletteEntry *ramp = kernelGrayPalette(8);
  EXPECT_EQ(ramp[128].red, 128);
  EXPECT_EQ(ramp[255].red, 255);
  kernelFree(ramp);
}

TEST(KernelBitmaps, PaletteCopyAndOrientation) {
  VxBitmap *bitmap = vxBitmapCreate(3, 3, 8, 1);
  ASSERT_NE(bitmap, nullptr);
  PaletteEntry colours[2] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
  EXPECT_EQ(kernelSetPalette(&bitmap->base, colours, 2), STATUS_OK);
  colours[0].blue = 99;  // the bitmap holds its own copy
  ASSERT_EQ(bitmap->paletteCount, 2);
  EXPECT_EQ(bitmap->palette[0].blue, 1);
  // A null palette with count 0 is a valid request that removes the palette.
  EXPECT_EQ(kernelSetPalette(&bitmap->base, nullptr, 0), STATUS_OK);
  EXPECT_EQ(bitmap->palette, nullptr);

  // Each row is marked with its own index, so a flip shows: under orientation 0, row 0 answers 2
  // and row 2 answers 0, and setting 1 again brings the first order back.
  for (int32_t y = 0; y < 3; ++y)
    vxBitmapRow(bitmap, y)[0] = static_cast<uint8_t>(y);
  kernelSetOrientation(nullptr, &bitmap->base, bitmap->base.bitmapTag, 0);
  EXPECT_EQ(bitmap->base.orientation, 0);
  EXPECT_EQ(vxBitmapRow(bitmap, 0)[0], 2);
  EXPECT_EQ(vxBitmapRow(bitmap, 2)[0], 0);
  kernelSetOrientation(nullptr, &bitmap->base, bitmap->base.bitmapTag, 1);
  EXPECT_EQ(vxBitmapRow(bitmap, 0)[0], 0);
  vxBitmapDestroy(bitmap);
}

TEST(KernelFaults, EachKindFiresOnceOnTheNthCall) {
  TempDir dir;
  std::string path = dir.file("f");
  writeFileBytes(path, std::vector<uint8_t>(64, 7));
  int32_t handle =
      kernelOpen(path.c_str(), KERNEL_OPEN_UPDATE, KERNEL_PERMISSION_WRITE);
  uint8_t buffer[64];

  // Armed for call 2, the fault lets the first allocation through, fails the second and is then
  // spent, so the third succeeds.
  vxFaultArm(VX_FAULT_ALLOC, 2);
  void *first = kernelAlloc(8);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(vxFaultFired(), 0);
  EXPECT_EQ(kernelAlloc(8), nullptr);
  EXPECT_EQ(vxFaultFired(), 1);
  void *third = kernelAlloc(8);
  EXPECT_NE(third, nullptr);
  kernelFree(first);
  kernelFree(third);

  vxFaultArm(VX_FAULT_READ_FAIL, 1);
  EXPECT_EQ(kernelRead(handle, buffer, 10), -1);
  // Half of the 10 bytes asked for arrive. Position 5 afterwards also shows that the failed read
  // before it moved nothing.
  vxFaultArm(VX_FAULT_READ_SHORT, 1);
  EXPECT_EQ(kernelRead(handle, buffer, 10), 5);
  EXPECT_EQ(kernelSeek(handle, 0, KERNEL_SEEK_CUR), 5);
  vxFaultArm(VX_FAULT_WRITE_FAIL, 1);
  EXPECT_EQ(kernelWrite(handle, buffer, 4), -1);
  EXPECT_EQ(kernelSeek(handle, 0, KERNEL_SEEK_CUR), 5);
  // Half of the 4 bytes are written and the position moves by those 2 only, from 5 to 7.
  vxFaultArm(VX_FAULT_WRITE_SHORT, 1);
  EXPECT_EQ(kernelWrite(handle, buffer, 4), 2);
  EXPECT_EQ(kernelSeek(handle, 0, KERNEL_SEEK_CUR), 7);
  vxFaultClear();
  EXPECT_EQ(kernelRead(handle, buffer, 10), 10);
  kernelClose(handle);
}

TEST(KernelFiles, HandleTableIsSafeAcrossThreads) {
  TempDir dir;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // Each thread has its own file and handle, so the kernel's shared state is what they contend
    // for. `t` is captured by value because the loop goes on changing it.
    threads.emplace_back([&, t] {
      std::string path = dir.file("t" + std::to_string(t));
      for (int round = 0; round < 200; ++round) {
        int32_t h = kernelOpen(path.c_str(), KERNEL_OPEN_CREATE,
                               KERNEL_PERMISSION_WRITE);
        ASSERT_GT(h, 0);
        uint8_t value = static_cast<uint8_t>(round), back = 0;
        // The file survives from the round before, and a create may keep its bytes or empty it;
        // writing at 0 gives the same result either way.
        kernelSeek(h, 0, KERNEL_SEEK_SET);
        ASSERT_EQ(kernelWrite(h, &value, 1), 1);
        kernelSeek(h, 0, KERNEL_SEEK_SET);
        ASSERT_EQ(kernelRead(h, &back, 1), 1);
        ASSERT_EQ(back, value);
        kernelClose(h);
      }
    });
  }
  for (auto &thread : threads) thread.join();
  // The count is read only after every join, when no thread can still hold a handle.
  EXPECT_EQ(vxOpenHandles(), 0);
}

}  // namespace
