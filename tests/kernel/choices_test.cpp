// Each kernel makes the choices it declares where the services leave one
// open (vxKernelChoices): the stand-in one way, the contrary kernel the
// other. The filter's suites run on both, so these choices are what they
// prove the filter does not rely on.
#include <gtest/gtest.h>

#include <set>

#include "support/temp_dir.h"
#include "vxkernel/vxkernel.h"

namespace {

bool chooses(int32_t choice) { return (vxKernelChoices() & choice) != 0; }

int32_t openForUpdate(const std::string &path, int32_t flags) {
  return kernelOpen(path.c_str(), flags, KERNEL_PERMISSION_WRITE);
}

TEST(KernelChoices, AnOpenThatMayCreateKeepsOrEmptiesAnExistingFile) {
  TempDir dir;
  std::string path = dir.file("f");
  writeFileBytes(path, {1, 2, 3});
  int32_t handle = openForUpdate(path, KERNEL_OPEN_CREATE);
  ASSERT_NE(handle, -1);
  int32_t length = chooses(VX_CHOICE_CREATE_KEEPS_BYTES) ? 3 : 0;
  EXPECT_EQ(kernelSeek(handle, 0, KERNEL_SEEK_END), length);
  kernelClose(handle);
  EXPECT_EQ(readFileBytes(path).size(), static_cast<size_t>(length));
  // An open for update keeps the bytes on every kernel.
  writeFileBytes(path, {1, 2, 3});
  handle = openForUpdate(path, KERNEL_OPEN_UPDATE);
  EXPECT_EQ(kernelSeek(handle, 0, KERNEL_SEEK_END), 3);
  kernelClose(handle);
}

// The close answers 0 and -1 on the stand-in, -1 and -2 on the contrary
// kernel: a caller that takes 0 for success fails every time there.
TEST(KernelChoices, TheCloseAnswersAsTheKernelChooses) {
  TempDir dir;
  std::string path = dir.file("f");
  writeFileBytes(path, {1});
  bool stand = chooses(VX_CHOICE_BUFFERS_WRITES);
  EXPECT_EQ(kernelClose(openForUpdate(path, KERNEL_OPEN_UPDATE)),
            stand ? 0 : -1);
  int32_t handle = openForUpdate(path, KERNEL_OPEN_UPDATE);
  vxOsFaultArm(VX_OS_FAULT_CLOSE, 1);
  EXPECT_EQ(kernelClose(handle), stand ? -1 : -2);
  EXPECT_EQ(vxOsFaultFired(), 1);
  EXPECT_EQ(vxOpenHandles(), 0);
}

TEST(KernelChoices, HandlesAreSmallAndReusedOrLargeAndNeverAgain) {
  TempDir dir;
  std::string path = dir.file("f");
  writeFileBytes(path, {1});
  std::set<int32_t> seen;
  int32_t first = -1;
  for (int i = 0; i < 50; ++i) {
    int32_t handle = openForUpdate(path, KERNEL_OPEN_UPDATE);
    ASSERT_NE(handle, -1);
    if (i == 0) first = handle;
    seen.insert(handle);
    kernelClose(handle);
  }
  if (chooses(VX_CHOICE_SCATTERS_HANDLES)) {
    EXPECT_EQ(seen.size(), 50u);  // none handed out twice
    EXPECT_GE(*seen.begin(), 1 << 30);
  } else {
    EXPECT_EQ(seen, std::set<int32_t>{first});  // the lowest free one again
  }
}

// Where nothing is buffered, the write that meets a full disk reports it
// itself; nothing is left for a cut or a close to find.
TEST(KernelChoices, WritesWaitInAWindowOrMeetTheSystemAtOnce) {
  TempDir dir;
  std::string path = dir.file("f");
  writeFileBytes(path, {1, 2, 3, 4});
  int32_t handle = openForUpdate(path, KERNEL_OPEN_UPDATE);
  uint8_t bytes[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  vxOsFaultArm(VX_OS_FAULT_WRITE_FULL, 1);
  kernelSeek(handle, 4, KERNEL_SEEK_SET);
  int32_t wrote = kernelWrite(handle, bytes, 8);
  bool buffers = chooses(VX_CHOICE_BUFFERS_WRITES);
  EXPECT_EQ(wrote, buffers ? 8 : -1);  // waiting in the window, or refused
  EXPECT_EQ(vxOsFaultFired(), buffers ? 0 : 1);
  // A cut at 4 drops the waiting bytes unwritten, or finds none.
  kernelSeek(handle, 4, KERNEL_SEEK_SET);
  EXPECT_EQ(kernelWrite(handle, bytes, 0), 0);
  vxOsFaultClear();
  EXPECT_EQ(kernelSeek(handle, 0, KERNEL_SEEK_END), 4);
  kernelClose(handle);
  EXPECT_EQ(readFileBytes(path), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(KernelChoices, TheGrayRampRoundsDownOrToTheNearestLevel) {
  // 3 bits: level i is i * 255 / 7, so 2 is 72.86 and 5 is 182.14.
  PaletteEntry *ramp = kernelGrayPalette(3);
  ASSERT_NE(ramp, nullptr);
  bool nearest = chooses(VX_CHOICE_GRAY_ROUNDS_TO_NEAREST);
  EXPECT_EQ(ramp[2].red, nearest ? 73 : 72);
  EXPECT_EQ(ramp[5].red, 182);
  EXPECT_EQ(ramp[7].red, 255);
  kernelFree(ramp);
}

}  // namespace
